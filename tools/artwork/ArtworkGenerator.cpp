// Draws the two editor pictures pixel by pixel from a fixed seed, so they can be regenerated
// identically: a machined knob (1254 x 1254 RGBA) and a powder-coated panel (1402 x 1122 RGB);
// then, from those two as written, the application icon (512 x 512 RGBA). At build time it scales
// the icon to the sizes of the hicolor icon theme.
//
//     artwork-generator OUTPUT_FOLDER
//     artwork-generator --icons ICON.png OUTPUT_FOLDER   (OUTPUT_FOLDER/NxN/apps/ostra-tolvane.png)

#include "gui/ArtworkPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
/** Writes the image as PNG through a temporary file beside the target; false on failure. */
bool writePng (const juce::Image& image, const juce::File& target)
{
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

int writeIcons (const juce::File& iconFile, const juce::File& folder)
{
    const auto icon = juce::ImageFileFormat::loadFrom (iconFile);

    if (! icon.isValid())
    {
        std::cerr << "artwork-generator: cannot read the icon " << iconFile.getFullPathName() << "\n";
        return 1;
    }

    for (const auto size : { 16, 24, 32, 48, 64, 128, 256, 512 })
    {
        const auto target = folder.getChildFile (juce::String (size) + "x" + juce::String (size) + "/apps/ostra-tolvane.png");
        // The full size as drawn; decoding and encoding again would round its soft edges.
        const auto written = target.getParentDirectory().createDirectory()
                             && (size == icon.getWidth() ? iconFile.copyFileTo (target)
                                                         : writePng (icon.rescaled (size, size, juce::Graphics::highResamplingQuality), target));

        if (! written)
        {
            std::cerr << "artwork-generator: cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (argc == 4 && juce::String (argv[1]) == "--icons")
        return writeIcons (here.getChildFile (argv[2]), here.getChildFile (argv[3]));

    if (argc != 2)
    {
        std::cerr << "usage: artwork-generator OUTPUT_FOLDER | artwork-generator --icons ICON.png OUTPUT_FOLDER\n";
        return 2;
    }

    const auto folder = here.getChildFile (argv[1]);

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
        if (! writePng (image, folder.getChildFile (name)))
        {
            std::cerr << "artwork-generator: cannot write " << folder.getChildFile (name).getFullPathName() << "\n";
            return 1;
        }
    }

    // The icon from the pictures as they read back, as the plug-in and the tests see them.
    const auto icon = ostra::artwork::drawIcon (juce::ImageFileFormat::loadFrom (folder.getChildFile (pictures[0].first)),
                                                juce::ImageFileFormat::loadFrom (folder.getChildFile (pictures[1].first)));

    if (! writePng (icon, folder.getChildFile ("ostra-tolvane.png")))
    {
        std::cerr << "artwork-generator: cannot write the icon in " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
