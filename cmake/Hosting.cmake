# A host of our own: JUCE's VST3 and LV2 hosting, enabled in this program only, loading the
# plug-ins as they are built. It compiles its own copy of the JUCE modules it uses.
juce_add_gui_app (OstraHostTests PRODUCT_NAME "OstraHostTests")
# It is also the console host that tools/measure-host-cpu measures plug-ins at rest in (--idle-host).
target_sources (OstraHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests/hosting/HostTests.cpp" "${PROJECT_SOURCE_DIR}/tests/hosting/IdleHost.cpp")
# And the host tools/soak keeps the VST3 busy in for a long time (--soak-host).
target_sources (OstraHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests/hosting/SoakHost.cpp")
set_source_files_properties ("${PROJECT_SOURCE_DIR}/tests/hosting/SoakHost.cpp" PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Werror")
target_compile_definitions (OstraHostTests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    OSTRA_VST3_PATH="${PROJECT_BINARY_DIR}/OstraTolvane_artefacts/$<CONFIG>/VST3/Ostra Tolvane.vst3"
    OSTRA_LV2_FOLDER="${PROJECT_BINARY_DIR}/OstraTolvane_artefacts/$<CONFIG>/LV2"
    OSTRA_LV2_URI="${OSTRA_LV2_URI}"
    OSTRA_CLI="$<TARGET_FILE:ostra>"
    OSTRA_PRESET_STATES="${PROJECT_BINARY_DIR}/presets/states"
    OSTRA_PRESET_VST3="${PROJECT_BINARY_DIR}/presets/vst3"
    OSTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
target_link_libraries (OstraHostTests PRIVATE
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    PkgConfig::OSTRA_CODECS
    GTest::gtest)
# The VST3 SDK's interfaces (inside JUCE) for what JUCE's host does not show: the program list.
target_include_directories (OstraHostTests PRIVATE "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/tests"
                                                   "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_dependencies (OstraHostTests OstraTolvane_VST3 OstraTolvane_LV2 ostra factory-presets)

# OstraHostTests --benchmark: the LV2 beside Calf Pulsator in JUCE's host (tests/hosting/HostBenchmark.cpp).
if (TARGET benchmark::benchmark)
    target_sources (OstraHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests/hosting/HostBenchmark.cpp")
    target_compile_definitions (OstraHostTests PRIVATE OSTRA_HOST_BENCHMARKS=1)
    target_link_libraries (OstraHostTests PRIVATE benchmark::benchmark)
endif()

add_test (NAME "Hosts.JuceHosting"
          COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" "$<TARGET_FILE:OstraHostTests>")
set_tests_properties ("Hosts.JuceHosting" PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# A real DAW: Ardour 7 run headless by its Lua interpreter (tests/e2e/ardour.py).
find_program (OSTRA_ARDOUR_LUA ardour7-lua)
if (OSTRA_ARDOUR_LUA)
    add_test (NAME "Hosts.Ardour"
              COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tests/e2e/ardour.py"
                      "$<TARGET_FILE_DIR:OstraTolvane_VST3>/../.." "$<TARGET_FILE_DIR:OstraTolvane_LV2>" "$<TARGET_FILE:ostra>")
    set_tests_properties ("Hosts.Ardour" PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()

# A real LV2 host with its GUI, jalv (tests/e2e/jalv.py): the editor's zoom changes live and the
# host's window follows.
find_program (OSTRA_JALV jalv.gtk3)
if (OSTRA_JALV)
    add_test (NAME "Hosts.JalvZoom"
              COMMAND xvfb-run -a -s "-screen 0 1920x1200x24" /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tests/e2e/jalv.py"
                      "$<TARGET_FILE_DIR:OstraTolvane_LV2>/.." "${PROJECT_BINARY_DIR}")
    set_tests_properties ("Hosts.JalvZoom" PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The audio editor most Linux users have: Audacity 3.2, driven through its scripting pipe
# (tests/e2e/audacity.py), applies the LV2 to a file and exports it.
find_program (OSTRA_AUDACITY audacity)
if (OSTRA_AUDACITY)
    add_test (NAME "Hosts.Audacity"
              COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "${PROJECT_SOURCE_DIR}/tests/e2e/audacity.py"
                      "$<TARGET_FILE_DIR:OstraTolvane_LV2>" "$<TARGET_FILE:ostra>")
    set_tests_properties ("Hosts.Audacity" PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
