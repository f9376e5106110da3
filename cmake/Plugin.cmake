# The plug-in: JUCE compiles its modules and our sources once into the shared-code library
# "OstraTolvane"; the Standalone, VST3 and LV2 wrappers, the tests, the benchmarks and the
# tools all link that one library (see ostra_use_shared_code below).

set (OSTRA_LV2_URI "https://halden.studio/plugins/ostra-tolvane")

# LV2 is built for Linux only: its TTL is written by running the plug-in on the build machine.
set (OSTRA_FORMATS Standalone VST3)
if (NOT WIN32)
    list (APPEND OSTRA_FORMATS LV2)
endif()

juce_add_plugin (OstraTolvane
    PRODUCT_NAME "Ostra Tolvane"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Halden Studio"
    COMPANY_WEBSITE "https://halden.studio"
    BUNDLE_ID studio.halden.ostratolvane
    # Stable codes: hosts store them in their sessions. Never change them.
    PLUGIN_MANUFACTURER_CODE Hldn
    PLUGIN_CODE Otlv
    LV2URI "${OSTRA_LV2_URI}"
    FORMATS ${OSTRA_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Spatial)

file (GLOB_RECURSE OSTRA_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/*.h")
# source/formats/ holds what a single plug-in format's binary adds (below), not shared code.
list (FILTER OSTRA_SOURCES EXCLUDE REGEX "/source/formats/")
target_sources (OstraTolvane PRIVATE ${OSTRA_SOURCES})
target_include_directories (OstraTolvane PUBLIC "${PROJECT_SOURCE_DIR}/source")

# Our own code: warnings are errors, and no floating-point contraction, so that results do not
# depend on whether the compiler happens to fuse a multiply and an add.
set_source_files_properties (${OSTRA_SOURCES} PROPERTIES COMPILE_OPTIONS "-Werror;-ffp-contract=off")

# The audio path's vector code (Google Highway): compiled for every target Highway can reach on the
# platform and picked at run time, the portable one (EMU128, four lanes in plain C++) included so
# that tests can compare against it. Highway 1.0.3 leaves EMU128 out under GCC before 12.3 for GCC
# bug 106322 (auto-vectorised 16-bit integer high multiplies); the audio path does float and double
# arithmetic only, and the tests hold every target to the literal formulas, so it is taken back.
# SSSE3 adds nothing over SSE4 worth its compile time; SVE is left to the ARM build. Only these
# sources see Highway, so JUCE's modules compile as before.
file (GLOB OSTRA_DSP_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/dsp/*.cpp")
set_source_files_properties (${OSTRA_DSP_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Werror;-ffp-contract=off;${OSTRA_HWY_CFLAGS}"
    COMPILE_DEFINITIONS "HWY_COMPILE_ALL_ATTAINABLE;HWY_BROKEN_EMU128=0;HWY_DISABLED_TARGETS=(HWY_SSSE3|HWY_SVE|HWY_SVE2|HWY_SVE_256|HWY_SVE2_128)")

target_compile_definitions (OstraTolvane
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        $<$<PLATFORM_ID:Linux>:JUCE_JACK=1>
        $<$<PLATFORM_ID:Linux>:JUCE_ALSA=1>
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JucePlugin_LV2URI="${OSTRA_LV2_URI}"
        OSTRA_VERSION_STRING="${PROJECT_VERSION}")

target_link_libraries (OstraTolvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::OSTRA_CODECS
        ${OSTRA_HWY_LINK_LIBRARIES}
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Links a test, benchmark or tool to the shared code without compiling JUCE again: the modules'
# headers and settings come from the shared-code target, their object code from its library.
function (ostra_use_shared_code target)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:OstraTolvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:OstraTolvane,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE OstraTolvane)
    target_compile_options (${target} PRIVATE -Werror -ffp-contract=off)
endfunction()

# The two editor pictures, compiled in (regenerate them with build/artwork-generator resources).
juce_add_binary_data (OstraArtwork
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        "${PROJECT_SOURCE_DIR}/resources/Pemba_knob.png"
        "${PROJECT_SOURCE_DIR}/resources/Lorvin_background_flat_v034.png")
# Hidden: the pictures are the plug-in's own business, not symbols for a host to see.
set_target_properties (OstraArtwork PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries (OstraTolvane PRIVATE OstraArtwork)

# The LV2 entry point: JUCE's descriptor, renamed, behind one of ours that hands JUCE the host's
# options in the form it reads (source/formats/Lv2Entry.cpp). The binary exports its two entry
# points only.
if (TARGET OstraTolvane_LV2)
    target_sources (OstraTolvane_LV2 PRIVATE "${PROJECT_SOURCE_DIR}/source/formats/Lv2Entry.cpp")
    target_compile_definitions (OstraTolvane_LV2 PRIVATE lv2_descriptor=juceLv2Descriptor)
    set_source_files_properties ("${PROJECT_SOURCE_DIR}/source/formats/Lv2Entry.cpp" PROPERTIES COMPILE_OPTIONS "-Werror")
    target_link_options (OstraTolvane_LV2 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/source/formats/lv2.version")
    set_property (TARGET OstraTolvane_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/source/formats/lv2.version")
endif()

# The standalone app: JUCE's window and application with our own state-file commands
# (source/formats/StandaloneApp.cpp).
if (TARGET OstraTolvane_Standalone)
    target_sources (OstraTolvane_Standalone PRIVATE "${PROJECT_SOURCE_DIR}/source/formats/StandaloneApp.cpp")
    target_compile_definitions (OstraTolvane_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    set_source_files_properties ("${PROJECT_SOURCE_DIR}/source/formats/StandaloneApp.cpp" PROPERTIES COMPILE_OPTIONS "-Werror")
endif()

# The Linux VST3 exports its entry points only: the VST3 SDK's and the standard library's template
# code would otherwise be visible to the host and could bind to another plug-in's copy.
if (TARGET OstraTolvane_VST3 AND NOT WIN32)
    target_link_options (OstraTolvane_VST3 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/source/formats/vst3.version")
    set_property (TARGET OstraTolvane_VST3 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/source/formats/vst3.version")
endif()

# After JUCE has written the LV2 bundle's TTL: plain item indices for the scale points, floats for
# the ranges, the plug-in's class and licence (see tools/lv2/FixTtl.cpp).
if (TARGET OstraTolvane_LV2)
    add_executable (lv2-fix-ttl "${PROJECT_SOURCE_DIR}/tools/lv2/FixTtl.cpp")
    set_target_properties (lv2-fix-ttl PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
    target_compile_options (lv2-fix-ttl PRIVATE -Wall -Wextra -Werror)
    add_dependencies (OstraTolvane_LV2 lv2-fix-ttl)
    # A new fixer relinks the bundle, so that the TTL is written and finished again.
    set_property (TARGET OstraTolvane_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:lv2-fix-ttl>")
    add_custom_command (TARGET OstraTolvane_LV2 POST_BUILD
        COMMAND lv2-fix-ttl "$<TARGET_FILE_DIR:OstraTolvane_LV2>/dsp.ttl" "${OSTRA_LV2_URI}"
        VERBATIM)
endif()

# The Windows app's icon: Explorer, the taskbar, its window and the Start menu entry show the
# executable's first icon. (JUCE's ICON_BIG would also mark the VST3 folder with Windows' attrib
# command at build time, which a cross build does not have; the app is what needs the icon.)
if (WIN32)
    set (OSTRA_ICON_ICO "${PROJECT_BINARY_DIR}/ostra-tolvane.ico")
    add_custom_command (OUTPUT "${OSTRA_ICON_ICO}"
        COMMAND juce::juceaide winicon "${OSTRA_ICON_ICO}" "${PROJECT_SOURCE_DIR}/resources/ostra-tolvane.png"
        DEPENDS "${PROJECT_SOURCE_DIR}/resources/ostra-tolvane.png"
        VERBATIM)
    file (WRITE "${PROJECT_BINARY_DIR}/ostra-tolvane-icon.rc" "1 ICON \"${OSTRA_ICON_ICO}\"\n")
    set_source_files_properties ("${PROJECT_BINARY_DIR}/ostra-tolvane-icon.rc" PROPERTIES OBJECT_DEPENDS "${OSTRA_ICON_ICO}")
    target_sources (OstraTolvane_Standalone PRIVATE "${PROJECT_BINARY_DIR}/ostra-tolvane-icon.rc")
endif()
