# The command-line tool: its commands live in a library that the tests link too.
# It names the factory presets too (--preset, ostra presets), from the table that makes their files.
file (GLOB OSTRA_CLI_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/ostra/*.cpp" "${PROJECT_SOURCE_DIR}/tools/ostra/*.h")
list (FILTER OSTRA_CLI_SOURCES EXCLUDE REGEX "Main\\.cpp$")
list (APPEND OSTRA_CLI_SOURCES "${PROJECT_SOURCE_DIR}/tools/presets/FactoryPresets.cpp" "${PROJECT_SOURCE_DIR}/tools/presets/FactoryPresets.h")

# Audio files through libsndfile, loudness through libebur128, resampling (for Opus) through
# libsoxr. On Windows they are static (tools/windows/libraries), so libsndfile's codecs follow it on
# the link line: Opus, FLAC, Vorbis, Ogg (again, after the shared code has named them), mpg123 and
# LAME.
if (WIN32)
    pkg_check_modules (OSTRA_CLI_LIBS REQUIRED IMPORTED_TARGET sndfile libebur128 opus flac vorbisenc vorbis ogg libmpg123)
    # LAME, libsndfile's MP3 encoder, and libsoxr (built for Windows) install no pkg-config file;
    # mpg123 needs shlwapi.
    find_library (OSTRA_MP3LAME mp3lame REQUIRED)
    find_library (OSTRA_SOXR soxr REQUIRED)
    find_path (OSTRA_SOXR_INCLUDE soxr.h REQUIRED)
else()
    pkg_check_modules (OSTRA_CLI_LIBS REQUIRED IMPORTED_TARGET sndfile libebur128 soxr)
endif()

add_library (ostra_cli STATIC ${OSTRA_CLI_SOURCES})
ostra_use_shared_code (ostra_cli)
target_include_directories (ostra_cli PUBLIC "${PROJECT_SOURCE_DIR}/tools/ostra" "${PROJECT_SOURCE_DIR}/tools/presets")
target_link_libraries (ostra_cli PUBLIC PkgConfig::OSTRA_CLI_LIBS)
if (WIN32)
    target_link_libraries (ostra_cli PUBLIC "${OSTRA_MP3LAME}" "${OSTRA_SOXR}" shlwapi)
    target_include_directories (ostra_cli PUBLIC "${OSTRA_SOXR_INCLUDE}")
endif()
# GCC 12 warns of overlapping copies inside std::string's own operator+ at -O3, where there are
# none (GCC bug 105329); the tool builds strings that way throughout.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options (ostra_cli PRIVATE -Wno-restrict)
endif()

add_executable (ostra "${PROJECT_SOURCE_DIR}/tools/ostra/Main.cpp")
ostra_use_shared_code (ostra)
target_link_libraries (ostra PRIVATE ostra_cli)
set_target_properties (ostra PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# The generator of the two editor pictures (see resources/); the painter itself is shared code, as
# the editor draws its background at zoomed sizes with it.
add_executable (artwork-generator "${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkGenerator.cpp")
ostra_use_shared_code (artwork-generator)
set_target_properties (artwork-generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# The floor that tools/measure-editor-cpu measures beside the editor: a window with the same timers.
if (NOT WIN32)
    add_executable (editor-floor "${PROJECT_SOURCE_DIR}/tools/measure/EditorFloor.cpp")
    ostra_use_shared_code (editor-floor)
    set_target_properties (editor-floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
endif()
