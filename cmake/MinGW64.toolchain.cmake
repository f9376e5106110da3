# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads). The libraries JUCE
# links (libpng, libjpeg, FLAC, Ogg/Vorbis) come from OSTRA_WINDOWS_PREFIX, where
# tools/windows/build puts them; zlib comes with the toolchain.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER ${triple}-windres)
set (CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

set (OSTRA_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/prefix" CACHE PATH "Cross-built libraries")
set (CMAKE_FIND_ROOT_PATH /usr/${triple} "${OSTRA_WINDOWS_PREFIX}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config looks only at the cross-built libraries.
set (ENV{PKG_CONFIG_LIBDIR} "${OSTRA_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# Debian's JUCE CMake package is not on the cross search path by itself.
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# GCC does not align the Windows x64 stack beyond 16 bytes (its bug 54412), so an AVX value it
# spills there must not be moved with an aligned instruction: the assembler turns every aligned
# vector move into an unaligned one (the same speed on CPUs with AVX).
add_compile_options (-Wa,-muse-unaligned-vector-move)

# Static FLAC, and self-contained, stripped binaries: only Windows' own DLLs are needed at run time.
add_compile_definitions (FLAC__NO_DLL)
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -s")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -s")
