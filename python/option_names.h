#pragma once
// The names the package gives the library's options, as vexlo-table's
// --polar and --declination spell them. The package has checked them; a
// name that is none of these is a ValueError all the same.
#include <pybind11/pybind11.h>

#include <optional>
#include <string_view>

#include "vexlo/solar.h"

namespace vexlo::python {

namespace py = pybind11;

// The option a name gives, or nothing for a name that is none of them.
inline std::optional<vexlo::PolarPolicy> polarIfNamed(std::string_view name) {
  if (name == "clip") return vexlo::PolarPolicy::clip;
  if (name == "nan") return vexlo::PolarPolicy::nan;
  if (name == "stop") return vexlo::PolarPolicy::stop;
  return std::nullopt;
}

inline std::optional<vexlo::Declination> declinationIfNamed(std::string_view name) {
  if (name == "cooper") return vexlo::Declination::cooper;
  if (name == "fao56") return vexlo::Declination::fao56;
  return std::nullopt;
}

inline vexlo::PolarPolicy polarNamed(std::string_view name) {
  if (const auto polar = polarIfNamed(name)) return *polar;
  throw py::value_error("polar must be \"clip\", \"nan\" or \"stop\"");
}

inline vexlo::Declination declinationNamed(std::string_view name) {
  if (const auto form = declinationIfNamed(name)) return *form;
  throw py::value_error("declination must be \"cooper\" or \"fao56\"");
}

}  // namespace vexlo::python
