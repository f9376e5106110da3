file (GLOB OSTRA_CLI_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/ostra/*.cpp")
add_executable (ostra ${OSTRA_CLI_SOURCES})
ostra_use_shared_code (ostra)
set_target_properties (ostra PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
