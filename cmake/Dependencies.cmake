# Debian's JUCE: modules under /usr/share/juce/modules, with the bundled codecs stripped out.
find_package (JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

# JUCE is built without its own copies of these codecs, so the system ones are linked instead.
pkg_check_modules (OSTRA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

if (OSTRA_BUILD_TESTS)
    find_package (GTest REQUIRED)
endif()

if (OSTRA_BUILD_BENCHMARKS)
    find_package (benchmark REQUIRED)
endif()
