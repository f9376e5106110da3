# libFuzzer target: arbitrary bytes as a saved state (see tests/fuzz).
add_executable (ostra-state-fuzzer "${PROJECT_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp")
ostra_use_shared_code (ostra-state-fuzzer)
target_link_options (ostra-state-fuzzer PRIVATE -fsanitize=fuzzer)
set_target_properties (ostra-state-fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
