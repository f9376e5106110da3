# Read by CPack for each generator (CPACK_PROJECT_CONFIG_FILE).
if (CPACK_GENERATOR STREQUAL "DEB")
    # One package of the product component alone.
    set (CPACK_DEB_COMPONENT_INSTALL ON)
    set (CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set (CPACK_COMPONENTS_ALL product)
    set (CPACK_PACKAGING_INSTALL_PREFIX "/usr")
else()
    # The tarball: one top folder holding bin/, lib/, share/, install.sh and LICENSE.
    set (CPACK_PACKAGING_INSTALL_PREFIX "/")
    set (CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set (CPACK_PACKAGE_FILE_NAME "${CPACK_OSTRA_ARCHIVE_NAME}")
endif()
