# What `cmake --install` puts in place: the programs, the library with its
# CMake package, every manual page of man/ in the section its suffix names,
# and the documentation. Each file belongs to the Debian package (cpack
# component) it ships in: vexlo, libvexlo-dev or python3-vexlo
# (python/CMakeLists.txt); a plain install puts them all in place.
include(GNUInstallDirs)

install(TARGETS vexlo vexlo-table RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vexlo)

# The libraries for other projects: find_package(vexlo), then link
# vexlo::solar, or vexlo::et for reference evapotranspiration (it brings
# vexlo::solar along).
include(CMakePackageConfigHelpers)
set(VEXLO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vexlo)
install(TARGETS vexlo_solar vexlo_et EXPORT vexloTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libvexlo-dev)
install(FILES include/vexlo/solar.h include/vexlo/hourly.h include/vexlo/et.h
              ${PROJECT_BINARY_DIR}/include/vexlo/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexlo COMPONENT libvexlo-dev)
install(EXPORT vexloTargets NAMESPACE vexlo:: DESTINATION ${VEXLO_PACKAGE_DIR} COMPONENT libvexlo-dev)
configure_package_config_file(cmake/vexloConfig.cmake.in ${PROJECT_BINARY_DIR}/vexloConfig.cmake
                              INSTALL_DESTINATION ${VEXLO_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vexloConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vexloConfig.cmake ${PROJECT_BINARY_DIR}/vexloConfigVersion.cmake
        DESTINATION ${VEXLO_PACKAGE_DIR} COMPONENT libvexlo-dev)

file(GLOB vexlo_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS vexlo_man_pages)
  string(REGEX MATCH "[1-9]$" section "${page}")
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT vexlo)
endforeach()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT vexlo)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT vexlo
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
