include (GoogleTest)

file (GLOB OSTRA_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/gui/*.cpp" "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
add_executable (OstraTests ${OSTRA_TEST_SOURCES})
ostra_use_shared_code (OstraTests)
target_include_directories (OstraTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries (OstraTests PRIVATE GTest::gtest)
target_compile_definitions (OstraTests PRIVATE OSTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
if (TARGET ostra_cli)
    file (GLOB OSTRA_CLI_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/tools/*.cpp")
    target_sources (OstraTests PRIVATE ${OSTRA_CLI_TEST_SOURCES})
    target_link_libraries (OstraTests PRIVATE ostra_cli ostra_presets)
    target_compile_definitions (OstraTests PRIVATE OSTRA_MANUAL_PATH="${PROJECT_SOURCE_DIR}/docs/manual.md"
                                                   OSTRA_ICON_PATH="${PROJECT_SOURCE_DIR}/resources/ostra-tolvane.png")
    # The interruption test runs the real program: signals end a process.
    target_compile_definitions (OstraTests PRIVATE OSTRA_CLI_PATH="$<TARGET_FILE:ostra>")
    add_dependencies (OstraTests ostra)
    # GCC bug 105329, as in cmake/Tools.cmake: string concatenation at -O3 warns falsely.
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties (${OSTRA_CLI_TEST_SOURCES} PROPERTIES COMPILE_OPTIONS -Wno-restrict)
    endif()
endif()

# Each test runs as its own process: a crash names the test, and tests cannot leak state into each other.
# The OnScreen tests need a window of their own (keyboard focus, accessibility): on a virtual X
# display, in one process.
gtest_discover_tests (OstraTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-OnScreen.*:MessageThreadRest.*")
# These count how often a thread wakes in a second: with a dozen other tests running beside them
# the count drifts above what the thread does alone, so they run with no other test.
gtest_discover_tests (OstraTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "MessageThreadRest.*" PROPERTIES RUN_SERIAL TRUE)
add_test (NAME "OnScreen.EditorInAWindow"
          COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tests/support/with-wm-atoms.py" "$<TARGET_FILE:OstraTests>" "--gtest_filter=OnScreen.*")

# End-to-end: the standalone app in a real (virtual) X server, and with a JACK server.
set (OSTRA_E2E "${PROJECT_SOURCE_DIR}/tests/e2e/standalone.py")
foreach (mode window jack)
    add_test (NAME "Standalone.${mode}"
              COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "${OSTRA_E2E}" "$<TARGET_FILE:OstraTolvane_Standalone>" ${mode} "${PROJECT_BINARY_DIR}")
    set_tests_properties ("Standalone.${mode}" PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endforeach()

# A laptop's screen: at 75 % the window fits.
add_test (NAME "Standalone.zoom"
          COMMAND xvfb-run -a -s "-screen 0 1366x768x24" /usr/bin/python3 "${OSTRA_E2E}" "$<TARGET_FILE:OstraTolvane_Standalone>" zoom "${PROJECT_BINARY_DIR}")
set_tests_properties ("Standalone.zoom" PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

if (TARGET ostra)
    add_test (NAME "Standalone.signals"
              COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "${OSTRA_E2E}" "$<TARGET_FILE:OstraTolvane_Standalone>" signals "${PROJECT_BINARY_DIR}" "$<TARGET_FILE:ostra>")
    set_tests_properties ("Standalone.signals" PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

    # The keyboard alone, and the state-file dialogs (with the factory presets of this build).
    add_test (NAME "Standalone.keys"
              COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "${OSTRA_E2E}" "$<TARGET_FILE:OstraTolvane_Standalone>" keys "${PROJECT_BINARY_DIR}" "$<TARGET_FILE:ostra>")
    set_tests_properties ("Standalone.keys" PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The LV2 bundle's TTL: the scale points carry their plain item indices.
if (TARGET OstraTolvane_LV2)
    add_test (NAME "Lv2.ScalePointsArePlainIndices"
              COMMAND sh -c "grep -A60 'plug:b1Division' \"$1/dsp.ttl\" | grep -q 'rdf:value 11 ;' && ! grep -q 'rdf:value 0\\.' \"$1/dsp.ttl\"" sh "$<TARGET_FILE_DIR:OstraTolvane_LV2>")
endif()

# The Windows build's source packages come from the archive the machine's apt sources name.
add_test (NAME "Tools.WindowsArchiveFromAptSources" COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tests/tools/archive_uri_test.py")

# Records the reference renders again (after a deliberate change of sound): a command of its own,
# never a test, so that recording can never pass for comparing.
add_executable (record-reference-renders "${PROJECT_SOURCE_DIR}/tests/record/RecordReferenceRenders.cpp")
ostra_use_shared_code (record-reference-renders)
target_include_directories (record-reference-renders PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions (record-reference-renders PRIVATE OSTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
set_target_properties (record-reference-renders PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# And the editor's reference pictures (after a deliberate change of look), drawn by ostra's snapshot.
if (TARGET ostra_cli)
    add_executable (record-reference-pictures "${PROJECT_SOURCE_DIR}/tests/record/RecordReferencePictures.cpp")
    ostra_use_shared_code (record-reference-pictures)
    target_include_directories (record-reference-pictures PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools/ostra")
    target_link_libraries (record-reference-pictures PRIVATE ostra_cli ostra_presets)
    target_compile_definitions (record-reference-pictures PRIVATE OSTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    set_target_properties (record-reference-pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
endif()
