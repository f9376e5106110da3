# The factory presets: one table (tools/presets/FactoryPresets.cpp) turned into files at build time
# by the plug-in's own code. They are written on the build machine, so a cross build takes them
# from the Linux build (they hold no platform-specific data).
# The table itself is compiled into ostra_cli, which names the presets too.
add_library (ostra_presets STATIC
    "${PROJECT_SOURCE_DIR}/tools/presets/PresetFiles.cpp"
    "${PROJECT_SOURCE_DIR}/tools/presets/PresetFiles.h")
ostra_use_shared_code (ostra_presets)
target_include_directories (ostra_presets PUBLIC "${PROJECT_SOURCE_DIR}/tools/presets")
target_link_libraries (ostra_presets PUBLIC ostra_cli)

add_executable (preset-generator "${PROJECT_SOURCE_DIR}/tools/presets/PresetGenerator.cpp")
ostra_use_shared_code (preset-generator)
target_link_libraries (preset-generator PRIVATE ostra_presets)
set_target_properties (preset-generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# build/presets/states/*.ostrastate (for the standalone and `ostra render --state`) and
# build/presets/vst3/*.vstpreset.
set (OSTRA_PRESETS_FOLDER "${PROJECT_BINARY_DIR}/presets")
add_custom_command (OUTPUT "${OSTRA_PRESETS_FOLDER}/written"
    COMMAND preset-generator files "${OSTRA_PRESETS_FOLDER}"
    COMMAND ${CMAKE_COMMAND} -E touch "${OSTRA_PRESETS_FOLDER}/written"
    DEPENDS preset-generator
    VERBATIM)
add_custom_target (factory-presets ALL DEPENDS "${OSTRA_PRESETS_FOLDER}/written")

# The LV2 presets live inside the bundle, announced in the manifest that JUCE writes at each link.
if (TARGET OstraTolvane_LV2)
    add_dependencies (OstraTolvane_LV2 preset-generator)
    set_property (TARGET OstraTolvane_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:preset-generator>")
    add_custom_command (TARGET OstraTolvane_LV2 POST_BUILD
        COMMAND preset-generator lv2 "$<TARGET_FILE_DIR:OstraTolvane_LV2>" "${OSTRA_LV2_URI}"
        VERBATIM)
endif()
