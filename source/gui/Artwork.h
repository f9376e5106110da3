#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostra
{
/** The bytes of a compiled-in PNG picture. */
struct EmbeddedPicture
{
    const void* data = nullptr;
    size_t size = 0;

    /** Decodes the PNG; a null image when the bytes are not a picture. */
    juce::Image decode() const;
};

/** The editor's two pictures: the knob and the background plate. */
struct Artwork
{
    EmbeddedPicture knob;
    EmbeddedPicture background;

    /** The pictures compiled into the program. */
    static Artwork embedded();
};
} // namespace ostra
