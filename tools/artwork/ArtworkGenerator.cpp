// Draws the two editor pictures pixel by pixel from a fixed seed, so they can be regenerated
// identically: a machined knob (1254 x 1254 RGBA) and a powder-coated panel (1402 x 1122 RGB).
//
//     artwork-generator OUTPUT_FOLDER

#include "ArtworkPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: artwork-generator OUTPUT_FOLDER\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.isDirectory())
    {
        std::cerr << "artwork-generator: " << folder.getFullPathName() << " is not a folder\n";
        return 1;
    }

    const std::pair<const char*, juce::Image> pictures[] = {
        { "Pemba_knob.png", ostra::artwork::drawKnob() },
        { "Lorvin_background_flat_v034.png", ostra::artwork::drawBackground() },
    };

    for (const auto& [name, image] : pictures)
    {
        if (! ostra::artwork::writePng (image, folder.getChildFile (name)))
        {
            std::cerr << "artwork-generator: cannot write " << folder.getChildFile (name).getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
