/*
 * Turns compiled-in PNG bytes into images. decode gives an empty Image for null or zero-length
 * data, and embedded pairs the knob picture with the background.
 */
#include "Artwork.h"

#include <BinaryData.h>

namespace ostra
{
juce::Image EmbeddedPicture::decode() const
{
    if (data == nullptr || size == 0)
        return {};

    return juce::ImageFileFormat::loadFrom (data, size);
}

Artwork Artwork::embedded()
{
    return { { BinaryData::Pemba_knob_png, (size_t) BinaryData::Pemba_knob_pngSize },
             { BinaryData::Lorvin_background_flat_v034_png, (size_t) BinaryData::Lorvin_background_flat_v034_pngSize } };
}
} // namespace ostra
