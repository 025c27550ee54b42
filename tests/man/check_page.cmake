# Renders the manual page PAGE with GROFF as man does for a terminal, with
# every warning on; any warning fails.
execute_process(COMMAND ${GROFF} -ww -man -Tutf8 ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (${status}) on ${PAGE}:\n${warnings}")
endif()
if(NOT page MATCHES "VEXLO-TABLE")
  message(FATAL_ERROR "${PAGE} rendered without its title")
endif()
