# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree of every package
# before it is packed, to give it what Debian policy asks of a package:
# /usr/share/doc/PACKAGE/copyright (machine-readable, from LICENSE) and
# changelog.gz, manual pages compressed with gzip -9n (no name, no time
# stamp, so that rebuilding gives the same bytes), binaries and archives
# without the sections dh_strip drops too (cpack's strip leaves them), and
# the Python module where Debian's python3 packages keep theirs, whatever
# its minor version.

set(changelog ${CPACK_VEXLO_DEBIAN_DIR}/changelog)
file(STRINGS ${changelog} top_entry LIMIT_COUNT 1)
if(NOT top_entry MATCHES "^vexlo \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "${changelog} starts with '${top_entry}': it has no entry for version ${CPACK_PACKAGE_VERSION}")
endif()

find_program(gzip gzip REQUIRED)
function(compress file)
  execute_process(COMMAND ${gzip} -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

# Programs, shared objects and static archives lose the compiler's
# .comment and the .note section; an archive also its debugging sections.
function(strip_further file)
  file(READ ${file} magic LIMIT 8 HEX)
  if(magic MATCHES "^7f454c46")
    set(options --remove-section=.comment --remove-section=.note)
  elseif(magic STREQUAL "213c617263683e0a")  # "!<arch>\n"
    set(options --strip-debug --enable-deterministic-archives --remove-section=.comment
                --remove-section=.note)
  else()
    return()
  endif()
  execute_process(COMMAND ${CPACK_VEXLO_STRIP} ${options} ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_VEXLO_STRIP} ${options} ${file} failed")
  endif()
endfunction()

# The licence text, as the License paragraph of the copyright file: each
# line indented by one blank, an empty line written as " .".
file(READ ${CPACK_VEXLO_LICENSE} license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "${CPACK_VEXLO_LICENSE}: no 'Copyright (c)' line followed by the licence text")
endif()
set(holders "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vexlo
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holders}
License: Expat
${license_text}
")

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(usr ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})

  set(doc ${usr}/${CPACK_VEXLO_DOCDIR}/${package})
  file(MAKE_DIRECTORY ${doc})
  file(WRITE ${doc}/copyright "${copyright}")
  # The copyright file holds the licence: a second copy is one too many.
  file(REMOVE ${doc}/LICENSE)
  # A package whose version has no Debian revision is native: its
  # changelog is changelog.gz.
  file(COPY_FILE ${changelog} ${doc}/changelog)
  compress(${doc}/changelog)

  if(CPACK_VEXLO_STRIP)
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${usr}/*)
    foreach(file IN LISTS files)
      strip_further(${file})
    endforeach()
  endif()

  file(GLOB_RECURSE pages LIST_DIRECTORIES false ${usr}/${CPACK_VEXLO_MANDIR}/*.[1-9])
  foreach(page IN LISTS pages)
    compress(${page})
  endforeach()

  set(python_dir ${usr}/lib/python3/dist-packages)
  if(DEFINED CPACK_VEXLO_PYTHON_INSTALL_DIR AND EXISTS ${usr}/${CPACK_VEXLO_PYTHON_INSTALL_DIR}
     AND NOT CPACK_VEXLO_PYTHON_INSTALL_DIR STREQUAL "lib/python3/dist-packages")
    get_filename_component(python_parent ${python_dir} DIRECTORY)
    file(MAKE_DIRECTORY ${python_parent})
    file(RENAME ${usr}/${CPACK_VEXLO_PYTHON_INSTALL_DIR} ${python_dir})
    # lib/python3.11 is empty now.
    get_filename_component(versioned ${usr}/${CPACK_VEXLO_PYTHON_INSTALL_DIR} DIRECTORY)
    file(REMOVE_RECURSE ${versioned})
  endif()
endforeach()
