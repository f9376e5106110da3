/* JUCE reads jpeglib.h inside a namespace of its own and names that namespace's `boolean`. With
   windows.h read first, libjpeg leaves `boolean` to the global one from rpcndr.h, so the namespace
   gets its own here: the same type, unsigned char, that the Windows build of libjpeg uses. */
typedef unsigned char boolean;
#include_next <jpeglib.h>
