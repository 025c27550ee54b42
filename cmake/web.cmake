# The page of web/ for the vexlo package, installed under share/vexlo/web/:
# a native build cannot compile it, so where emscripten is found the build
# a package is made from (one without tests) runs the web preset in a tree
# of its own, <build>/web-page, and installs what it made.
find_program(VEXLO_EMXX em++)
set(VEXLO_WEB_PAGE AUTO CACHE STRING
    "Build the page of web/ with emscripten and install it: AUTO (when em++ is found and the tests are off), ON or OFF")
set_property(CACHE VEXLO_WEB_PAGE PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${VEXLO_WEB_PAGE}" vexlo_web_page_mode)
if(vexlo_web_page_mode STREQUAL "AUTO")
  if(VEXLO_EMXX AND NOT VEXLO_TESTS)
    set(vexlo_web_page_mode ON)
  else()
    set(vexlo_web_page_mode OFF)
  endif()
elseif(VEXLO_WEB_PAGE)
  set(vexlo_web_page_mode ON)
  if(NOT VEXLO_EMXX)
    message(FATAL_ERROR "VEXLO_WEB_PAGE is ON but em++ is not found (apt-get install emscripten)")
  endif()
else()
  set(vexlo_web_page_mode OFF)
endif()

if(vexlo_web_page_mode)
  include(ExternalProject)
  set(web_tree ${PROJECT_BINARY_DIR}/web-page)
  ExternalProject_Add(vexlo_web_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${web_tree}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${web_tree} --preset web
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    STAMP_DIR ${PROJECT_BINARY_DIR}/web-page-stamp
    TMP_DIR ${PROJECT_BINARY_DIR}/web-page-stamp/tmp)
  install(FILES ${web_tree}/web/index.html ${web_tree}/web/vexlo.js ${web_tree}/web/style.css
                ${web_tree}/web/vexlo-wasm.js ${web_tree}/web/vexlo-wasm.wasm
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vexlo/web COMPONENT vexlo)
endif()
