# `cpack -G DEB` in a build tree makes a Debian package of whatever the
# install rules put in place, under /usr.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the vexlo authors")
set(CPACK_PACKAGE_CONTACT "the vexlo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "vexlo tabulates, for one weather station latitude, the daily extraterrestrial solar radiation, the daylight hours and the quantities they come from over a 365-day year, in a fixed-column report file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# A dynamic build depends on the shared libraries it links; dpkg-shlibdeps
# (package dpkg-dev) finds them. The static program depends on none.
find_program(VEXLO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VEXLO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT VEXLO_STATIC)
  message(NOTICE "dpkg-shlibdeps not found: a Debian package of this build will not list its dependencies")
endif()

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/build-[^/]*/" "/VEXLO\\\\.OUT$")
include(CPack)
