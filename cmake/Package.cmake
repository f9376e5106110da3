# What `cmake --install` and CPack put where, relative to the prefix: /usr in the Debian package,
# the top folder in the tarball (whose install.sh copies it into the user's folders).
#   lib/vst3, lib/lv2                        the plug-in bundles, LV2 presets inside
#   bin/ostra-tolvane, bin/ostra             the standalone app and the command-line tool
#   share/applications, share/icons/hicolor  the menu entry and its icons
#   share/man/man1                           ostra(1), ostra-tolvane(1)
#   share/vst3/presets/Halden Studio/...     the VST3 presets, where VST3 hosts look
#   share/ostra-tolvane/presets              the same presets as state files
#   share/doc/ostra-tolvane                  copyright, changelogs, README

# The release date comes from the changelog, whose first release must be this version.
file (STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" OSTRA_RELEASE_LINE REGEX "^## \\[" LIMIT_COUNT 1)
if (NOT OSTRA_RELEASE_LINE MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)$" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message (FATAL_ERROR "CHANGELOG.md must start with \"## [${PROJECT_VERSION}] - YYYY-MM-DD\"; its first release is \"${OSTRA_RELEASE_LINE}\"")
endif()
set (OSTRA_RELEASE_DATE "${CMAKE_MATCH_2}")

set (OSTRA_PACKAGING "${PROJECT_SOURCE_DIR}/packaging/linux")
set (OSTRA_PACKAGE_FILES "${PROJECT_BINARY_DIR}/package-files")
set (OSTRA_DOC_FOLDER "share/doc/ostra-tolvane")

# The machine the packages are for: Debian's name in the .deb's, the processor's in the tarball's
# and in the VST3 bundle's folder.
if (CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set (OSTRA_DEB_ARCHITECTURE arm64)
else()
    set (OSTRA_DEB_ARCHITECTURE amd64)
endif()

# Running ostra to write its man page: a cross build runs it through its emulator, under a script
# named ostra, as help2man names the page after the program.
if (CMAKE_CROSSCOMPILING)
    set (OSTRA_CLI_TO_RUN "${PROJECT_BINARY_DIR}/emulated/ostra")
    file (WRITE "${OSTRA_CLI_TO_RUN}" "#!/bin/sh\nexec \"${CMAKE_CROSSCOMPILING_EMULATOR}\" \"${PROJECT_BINARY_DIR}/ostra\" \"$@\"\n")
    file (CHMOD "${OSTRA_CLI_TO_RUN}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
    set (OSTRA_CLI_TO_RUN "$<TARGET_FILE:ostra>")
endif()

# The icon in the sizes of the hicolor theme, scaled from the one the artwork generator drew.
add_custom_command (OUTPUT "${OSTRA_PACKAGE_FILES}/icons/written"
    COMMAND artwork-generator --icons "${PROJECT_SOURCE_DIR}/resources/ostra-tolvane.png" "${OSTRA_PACKAGE_FILES}/icons/hicolor"
    COMMAND ${CMAKE_COMMAND} -E touch "${OSTRA_PACKAGE_FILES}/icons/written"
    DEPENDS artwork-generator "${PROJECT_SOURCE_DIR}/resources/ostra-tolvane.png"
    VERBATIM)

# The man pages: ostra(1) made by help2man from ostra's own help (dated as the release),
# ostra-tolvane(1) written out; and the Debian changelog. All compressed as Debian wants them
# (gzip -9, no name or time inside).
execute_process (COMMAND date -R -u -d "${OSTRA_RELEASE_DATE}" OUTPUT_VARIABLE OSTRA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process (COMMAND date -u -d "${OSTRA_RELEASE_DATE}" +%s OUTPUT_VARIABLE OSTRA_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set (VERSION "${PROJECT_VERSION}")
set (RELEASE_DATE "${OSTRA_RELEASE_DATE_RFC2822}")
execute_process (COMMAND date -u -d "${OSTRA_RELEASE_DATE}" "+%B %Y" OUTPUT_VARIABLE RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file ("${OSTRA_PACKAGING}/changelog.in" "${OSTRA_PACKAGE_FILES}/changelog" @ONLY)
configure_file ("${OSTRA_PACKAGING}/copyright.in" "${OSTRA_PACKAGE_FILES}/copyright" @ONLY)
configure_file ("${OSTRA_PACKAGING}/ostra-tolvane.1" "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1" @ONLY)

find_program (OSTRA_HELP2MAN help2man REQUIRED)
add_custom_command (OUTPUT "${OSTRA_PACKAGE_FILES}/ostra.1.gz" "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1.gz" "${OSTRA_PACKAGE_FILES}/changelog.gz"
    COMMAND sh "${OSTRA_PACKAGING}/man-commands.sh" "${OSTRA_CLI_TO_RUN}" > "${OSTRA_PACKAGE_FILES}/ostra-commands.h2m"
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${OSTRA_RELEASE_EPOCH}
            "${OSTRA_HELP2MAN}" --no-info --no-discard-stderr --section 1
            --name "render audio files through the Ostra Tolvane stereo motion processor"
            --include "${OSTRA_PACKAGE_FILES}/ostra-commands.h2m"
            --output "${OSTRA_PACKAGE_FILES}/ostra.1" "${OSTRA_CLI_TO_RUN}"
    COMMAND gzip -9nf "${OSTRA_PACKAGE_FILES}/ostra.1"
    COMMAND gzip -9nkf "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1" "${OSTRA_PACKAGE_FILES}/changelog"
    DEPENDS ostra "${OSTRA_PACKAGING}/man-commands.sh" "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1" "${OSTRA_PACKAGE_FILES}/changelog"
    VERBATIM)
add_custom_target (package-files ALL DEPENDS
    "${OSTRA_PACKAGE_FILES}/icons/written" "${OSTRA_PACKAGE_FILES}/ostra.1.gz"
    "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1.gz" "${OSTRA_PACKAGE_FILES}/changelog.gz")

set (OSTRA_ARTEFACTS "${PROJECT_BINARY_DIR}/OstraTolvane_artefacts/$<CONFIG>")
install (DIRECTORY "${OSTRA_ARTEFACTS}/VST3/Ostra Tolvane.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT product)
install (DIRECTORY "${OSTRA_ARTEFACTS}/LV2/Ostra Tolvane.lv2" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT product)
install (PROGRAMS "${OSTRA_ARTEFACTS}/Standalone/Ostra Tolvane" DESTINATION bin RENAME ostra-tolvane COMPONENT product)
install (TARGETS ostra RUNTIME DESTINATION bin COMPONENT product)
install (FILES "${OSTRA_PACKAGING}/ostra-tolvane.desktop" DESTINATION share/applications COMPONENT product)
install (DIRECTORY "${OSTRA_PACKAGE_FILES}/icons/hicolor" DESTINATION share/icons COMPONENT product FILES_MATCHING PATTERN "*.png")
install (FILES "${OSTRA_PACKAGE_FILES}/ostra.1.gz" "${OSTRA_PACKAGE_FILES}/ostra-tolvane.1.gz" DESTINATION share/man/man1 COMPONENT product)
install (DIRECTORY "${PROJECT_BINARY_DIR}/presets/vst3/" DESTINATION "share/vst3/presets/Halden Studio/Ostra Tolvane" COMPONENT product)
install (DIRECTORY "${PROJECT_BINARY_DIR}/presets/states/" DESTINATION share/ostra-tolvane/presets COMPONENT product)
install (FILES "${OSTRA_PACKAGE_FILES}/copyright" "${OSTRA_PACKAGE_FILES}/changelog.gz" "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
         DESTINATION "${OSTRA_DOC_FOLDER}" COMPONENT product)
# The bundles and the app are installed as files, which CPack's stripping passes by.
install (CODE "
    if (CMAKE_INSTALL_DO_STRIP)
        foreach (binary \"lib/vst3/Ostra Tolvane.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux/Ostra Tolvane.so\" \"lib/lv2/Ostra Tolvane.lv2/libOstra Tolvane.so\" bin/ostra-tolvane)
            execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()" COMPONENT product)
# The tarball alone: the script that installs it for one user, and the licence's full text.
install (PROGRAMS "${OSTRA_PACKAGING}/install.sh" DESTINATION . COMPONENT archive)
install (FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . COMPONENT archive)

set (CPACK_PACKAGE_NAME "ostra-tolvane")
set (CPACK_PACKAGE_VENDOR "Halden Studio")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-band stereo motion processor (VST3, LV2, standalone)")
set (CPACK_PACKAGE_HOMEPAGE_URL "https://halden.studio/plugins/ostra-tolvane")
set (CPACK_PACKAGE_CONTACT "Halden Studio <packages@halden.studio>")
set (CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set (CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set (CPACK_STRIP_FILES ON)
set (CPACK_COMPONENTS_ALL product archive)

set (CPACK_DEBIAN_FILE_NAME "ostra-tolvane_${PROJECT_VERSION}_${OSTRA_DEB_ARCHITECTURE}.deb")
set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${OSTRA_DEB_ARCHITECTURE})
# Read by cmake/PackageGenerators.cmake: the tarball's name.
set (CPACK_OSTRA_ARCHIVE_NAME "ostra-tolvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; CPack puts the summary above it.
set (CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ostra Tolvane splits a stereo signal into four bands at three crossovers and
moves each band across the stereo field with its own LFO, free or synced to
the host's tempo. This package holds the VST3 and LV2 plug-ins, the
standalone application, the ostra command-line tool for rendering files and
the factory presets.")
set (CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set (CPACK_GENERATOR DEB TGZ)
# Per generator: the package installs under /usr without the tarball's script and licence copy.
set (CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/PackageGenerators.cmake")
include (CPack)
