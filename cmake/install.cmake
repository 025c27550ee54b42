# What `cmake --install` puts in place: the programs, every manual page of
# man/ in the section its suffix names, and the documentation.
include(GNUInstallDirs)

install(TARGETS vexlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB vexlo_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS vexlo_man_pages)
  string(REGEX MATCH "[1-9]$" section "${page}")
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
