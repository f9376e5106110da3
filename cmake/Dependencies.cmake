# Debian's JUCE: modules under /usr/share/juce/modules, with the bundled codecs stripped out.
find_package (JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

# JUCE is built without its own copies of these codecs, so the system ones are linked instead.
# On Windows the image libraries and zlib are ours to link too (cmake/MinGW64.toolchain.cmake);
# they are static there, so each library comes before the ones it uses.
if (WIN32)
    pkg_check_modules (OSTRA_CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg libpng libjpeg zlib)
    # Our jpeglib.h comes first: it wraps libjpeg's for JUCE (see the file).
    get_target_property (codec_includes PkgConfig::OSTRA_CODECS INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties (PkgConfig::OSTRA_CODECS PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/tools/windows/include;${codec_includes}")
else()
    pkg_check_modules (OSTRA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
endif()

# Google Highway: the audio path's vector code, compiled for every target and picked at run time.
# Debian's shared library on Linux; on Windows the static one cross-built from Debian's sources.
pkg_check_modules (OSTRA_HWY REQUIRED libhwy)

if (OSTRA_BUILD_TESTS)
    find_package (GTest REQUIRED)
endif()

if (OSTRA_BUILD_BENCHMARKS)
    find_package (benchmark REQUIRED)
endif()
