# `cpack -G DEB` in a build tree makes Debian packages of what the install
# rules put in place, under /usr, one per component:
#   vexlo          the two programs, their manual pages and the documentation
#   libvexlo-dev   the header, the static library and the CMake package
#   python3-vexlo  the Python module (with VEXLO_PYTHON)
# Packages for a distribution come from a dynamic build (VEXLO_STATIC=OFF).
# cmake/debian/stage.cmake finishes each package's tree before it is packed:
# the copyright file, the changelog, compressed manual pages.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the vexlo authors")
set(CPACK_PACKAGE_CONTACT "vexlo maintainers <maintainers@vexlo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vexlo libvexlo-dev)
if(VEXLO_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python3-vexlo)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION science)

# Each description is its package's own: the synopsis line, then the text,
# in lines of less than 80 characters (cmake/debian/generator.cmake keeps
# cpack from putting the project's summary before them).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/generator.cmake)
set(CPACK_DEBIAN_VEXLO_PACKAGE_NAME vexlo)
set(CPACK_DEBIAN_VEXLO_DESCRIPTION "daily extraterrestrial solar radiation and day length
vexlo tabulates, for one weather station latitude, the daily
extraterrestrial solar radiation, the daylight hours and the quantities
they come from over a 365-day year, in a fixed-column report file, as
used in evapotranspiration work.
vexlo-table writes the same quantities for many latitudes as CSV, TSV or
JSON lines.")

set(CPACK_DEBIAN_LIBVEXLO-DEV_PACKAGE_NAME libvexlo-dev)
set(CPACK_DEBIAN_LIBVEXLO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVEXLO-DEV_DESCRIPTION "daily solar radiation and day length library for C++
The computation behind the report of vexlo as a static C++20 library: the
365 days of one latitude with the extraterrestrial radiation, the daylight
hours and the quantities they come from, and the terms and methods of
reference evapotranspiration (FAO-56, ASCE) on top of it.
In CMake, find_package(vexlo) gives the targets vexlo::solar and vexlo::et.")

# The module is built for one Python version (its file name says which) and
# needs numpy at run time; xarray and dask are what its arrays often go into.
set(CPACK_DEBIAN_PYTHON3-VEXLO_PACKAGE_NAME python3-vexlo)
set(CPACK_DEBIAN_PYTHON3-VEXLO_PACKAGE_SECTION python)
if(VEXLO_PYTHON)
  math(EXPR python_next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON3-VEXLO_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
endif()
set(CPACK_DEBIAN_PYTHON3-VEXLO_PACKAGE_SUGGESTS "python3-xarray, python3-dask")
# Its files are byte-compiled on installation and the results removed
# before it goes, as dh_python3 arranges for Debian's own python3 packages.
set(CPACK_DEBIAN_PYTHON3-VEXLO_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/python3-vexlo/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/python3-vexlo/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PYTHON3-VEXLO_DESCRIPTION "daily solar radiation and day length as numpy arrays
The Python 3 module vexlo: vexlo.year(latitude) gives the 365 days of one
latitude and vexlo.grid(latitudes) those of many, computed in parallel, as
numpy arrays holding the very values of the report of vexlo.")

# A dynamic build depends on the shared libraries it links; dpkg-shlibdeps
# (package dpkg-dev) finds them. The static program depends on none.
find_program(VEXLO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VEXLO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT VEXLO_STATIC)
  message(NOTICE "dpkg-shlibdeps not found: a Debian package of this build will not list its dependencies")
endif()

# What the staging script needs to know (CPACK_ variables reach it).
set(CPACK_VEXLO_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_VEXLO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_VEXLO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_VEXLO_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(CPACK_VEXLO_STRIP ${CMAKE_STRIP})
if(VEXLO_PYTHON)
  set(CPACK_VEXLO_PYTHON_INSTALL_DIR ${VEXLO_PYTHON_INSTALL_DIR})
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/stage.cmake)

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/build-[^/]*/" "/VEXLO\\\\.OUT$")
include(CPack)
