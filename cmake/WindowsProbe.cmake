# Windows only: a minimal VST3 host that loads the built DLL under Wine (tests/windows/smoke.py),
# built on the VST3 SDK interfaces that come with JUCE.
set (OSTRA_VST3_SDK "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
add_executable (vst3-probe
    "${PROJECT_SOURCE_DIR}/tests/windows/Vst3Probe.cpp"
    "${OSTRA_VST3_SDK}/pluginterfaces/base/coreiids.cpp"
    "${OSTRA_VST3_SDK}/pluginterfaces/base/funknown.cpp"
    "${OSTRA_VST3_SDK}/public.sdk/source/vst/vstinitiids.cpp")
target_include_directories (vst3-probe SYSTEM PRIVATE "${OSTRA_VST3_SDK}")
set_source_files_properties ("${PROJECT_SOURCE_DIR}/tests/windows/Vst3Probe.cpp" PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Werror")
set_target_properties (vst3-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
