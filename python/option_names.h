#pragma once
// The names the package gives the library's options, as vexlo-table's
// --polar and --declination spell them. The package has checked them; a
// name that is none of these is a ValueError all the same.
#include <pybind11/pybind11.h>

#include <string_view>

#include "vexlo/solar.h"

namespace vexlo::python {

namespace py = pybind11;

inline vexlo::PolarPolicy polarNamed(std::string_view name) {
  if (name == "clip") return vexlo::PolarPolicy::clip;
  if (name == "nan") return vexlo::PolarPolicy::nan;
  if (name == "stop") return vexlo::PolarPolicy::stop;
  throw py::value_error("polar must be \"clip\", \"nan\" or \"stop\"");
}

inline vexlo::Declination declinationNamed(std::string_view name) {
  if (name == "cooper") return vexlo::Declination::cooper;
  if (name == "fao56") return vexlo::Declination::fao56;
  throw py::value_error("declination must be \"cooper\" or \"fao56\"");
}

}  // namespace vexlo::python
