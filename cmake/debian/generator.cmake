# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE). Each
# Debian package's description starts with its own synopsis, so the
# project's summary must not be put before it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
