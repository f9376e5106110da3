# The command-line tool: its commands live in a library that the tests link too.
file (GLOB OSTRA_CLI_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/ostra/*.cpp" "${PROJECT_SOURCE_DIR}/tools/ostra/*.h")
list (FILTER OSTRA_CLI_SOURCES EXCLUDE REGEX "Main\\.cpp$")

add_library (ostra_cli STATIC ${OSTRA_CLI_SOURCES})
ostra_use_shared_code (ostra_cli)
target_include_directories (ostra_cli PUBLIC "${PROJECT_SOURCE_DIR}/tools/ostra")

add_executable (ostra "${PROJECT_SOURCE_DIR}/tools/ostra/Main.cpp")
ostra_use_shared_code (ostra)
target_link_libraries (ostra PRIVATE ostra_cli)
set_target_properties (ostra PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# The generator of the two editor pictures (see resources/).
add_library (ostra_artwork STATIC "${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkPainter.cpp" "${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkPainter.h")
ostra_use_shared_code (ostra_artwork)
target_include_directories (ostra_artwork PUBLIC "${PROJECT_SOURCE_DIR}/tools/artwork")

add_executable (artwork-generator "${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkGenerator.cpp")
ostra_use_shared_code (artwork-generator)
target_link_libraries (artwork-generator PRIVATE ostra_artwork)
set_target_properties (artwork-generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
