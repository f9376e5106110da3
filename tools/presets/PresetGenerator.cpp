// Writes the factory presets from their one table, at build time:
//
//     preset-generator files OUT_FOLDER       OUT_FOLDER/states/NAME.ostrastate (the plug-in's state)
//                                             OUT_FOLDER/vst3/NAME.vstpreset
//     preset-generator lv2 BUNDLE PLUGIN_URI  BUNDLE/presets/SLUG.ttl, announced in BUNDLE/manifest.ttl
//
// The LV2 form runs after every link of the bundle, whose manifest JUCE writes afresh each time.

#include "PresetFiles.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool write (const juce::File& file, const void* data, size_t size)
{
    if (file.getParentDirectory().createDirectory() && file.replaceWithData (data, size))
        return true;

    std::cerr << "preset-generator: cannot write " << file.getFullPathName() << "\n";
    return false;
}

bool write (const juce::File& file, const juce::String& text)
{
    return write (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

int writeFiles (const juce::File& folder)
{
    using namespace ostra::presets;

    // A preset taken out of the table must not live on in the build.
    folder.getChildFile ("states").deleteRecursively();
    folder.getChildFile ("vst3").deleteRecursively();

    for (const auto& preset : factoryPresets())
    {
        const auto state = stateOf (preset);
        const auto vstPreset = vstPresetOf (preset, state);

        if (! write (folder.getChildFile ("states/" + juce::String (preset.name) + ".ostrastate"), state.getData(), state.getSize())
            || ! write (folder.getChildFile ("vst3/" + juce::String (preset.name) + ".vstpreset"), vstPreset.getData(), vstPreset.getSize()))
            return 1;
    }

    return 0;
}

int writeLv2 (const juce::File& bundle, const juce::String& uri)
{
    using namespace ostra::presets;
    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (! manifest.existsAsFile())
    {
        std::cerr << "preset-generator: " << manifest.getFullPathName() << " does not exist\n";
        return 1;
    }

    bundle.getChildFile ("presets").deleteRecursively();

    for (const auto& preset : factoryPresets())
        if (! write (bundle.getChildFile ("presets/" + slugOf (preset) + ".ttl"), lv2PresetTtlOf (preset, stateOf (preset), uri)))
            return 1;

    if (! manifest.appendText (lv2ManifestEntries (uri), false, false, "\n"))
    {
        std::cerr << "preset-generator: cannot write " << manifest.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String mode (argc > 1 ? argv[1] : "");
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (mode == "files" && argc == 3)
        return writeFiles (here.getChildFile (argv[2]));

    if (mode == "lv2" && argc == 4)
        return writeLv2 (here.getChildFile (argv[2]), argv[3]);

    std::cerr << "usage: preset-generator files OUT_FOLDER | preset-generator lv2 BUNDLE PLUGIN_URI\n";
    return 2;
}
