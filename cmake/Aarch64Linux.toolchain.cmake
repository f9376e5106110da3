# Cross-compiling for 64-bit ARM Linux (Raspberry Pi 4 and 5, ARM laptops) with Debian's cross
# toolchain. The libraries are Debian's own arm64 packages, installed beside the amd64 ones through
# multiarch (tools/install-deps arm64): /usr/lib/aarch64-linux-gnu, headers in /usr/include.
set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)

set (triple aarch64-linux-gnu)
set (CMAKE_C_COMPILER ${triple}-gcc)
set (CMAKE_CXX_COMPILER ${triple}-g++)
set (CMAKE_LIBRARY_ARCHITECTURE ${triple})

# Programs come from the build machine; libraries and headers from the arm64 multiarch folders
# (the amd64 ones sit in other folders, so they are never picked by mistake).
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkgconf's arm64 personality reads only the arm64 .pc files.
set (PKG_CONFIG_EXECUTABLE /usr/bin/${triple}-pkg-config CACHE FILEPATH "")

# Debian's JUCE CMake package (with its x86-64 juceaide, which runs natively: it only writes
# headers and binary data) is not on the cross search path by itself.
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# What must run an arm64 program during the build (JUCE's LV2 TTL writer, which loads the plug-in,
# the TTL fixer, the preset, icon and man page writers) and the tests runs it under qemu-user.
# The arm64 loader and libraries are in the root through multiarch, so qemu needs no prefix.
set (CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)

# No fused multiply-adds anywhere, JUCE's modules included, as on x86-64 (whose baseline has no FMA
# instruction). GCC fuses a*b+c on ARM by default, and JUCE's range snapping then put a parameter's
# default off its value: a centred pan read 1.5e-6, an output of 0 dB 3.6e-7.
add_compile_options (-ffp-contract=off)

# GCC notes, at each function taking a std::pair<float, float>, that GCC 10 changed how ARM passes
# it; everything here is built by one GCC, so the note says nothing.
add_compile_options (-Wno-psabi)
