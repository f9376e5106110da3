/*
 * Picks the files behind the standalone app's load and save dialogs and reads a chosen state file
 * into the processor. A default-constructed File stands for no file throughout. load returns an
 * empty string on success, or a one-line message when the parameters were left unchanged.
 */
#include "StateFiles.h"

#include "../PluginProcessor.h"
#include "../state/StateBlob.h"

namespace ostra::stateFiles
{
juce::File factoryPresetsFolder (const juce::File& executable)
{
    const auto folder = executable.getParentDirectory();

    // Candidates are tried in order and the first existing directory wins, so a presets folder
    // beside the executable shadows the others.
    for (const auto& candidate : { folder.getChildFile ("Presets"),
                                   folder.getChildFile ("../share/ostra-tolvane/presets"),
                                   folder.getChildFile ("../../../presets/states") })
        if (candidate.isDirectory())
            return candidate;

    return {};
}

juce::File loadDialogStart (const juce::File& lastFile, const juce::File& presetsFolder, const juce::File& documents)
{
    if (lastFile != juce::File() && lastFile.getParentDirectory().isDirectory())
        return lastFile.getParentDirectory();

    return presetsFolder.isDirectory() ? presetsFolder : documents;
}

juce::File saveSuggestion (const juce::File& lastFile, const juce::File& presetsFolder, const juce::File& documents)
{
    if (lastFile == juce::File())
        return documents.getChildFile ("My state" + extension);

    // The factory presets' folder is rarely writable, and a preset is not the user's to replace.
    if (presetsFolder != juce::File() && lastFile.isAChildOf (presetsFolder))
        return documents.getChildFile (lastFile.getFileNameWithoutExtension() + extension);

    return withExtension (lastFile);
}

juce::File withExtension (const juce::File& chosen)
{
    // An empty File, or one already ending in the extension, comes back unchanged; for example
    // "Pad" becomes "Pad.ostrastate" in the same folder.
    if (chosen == juce::File() || chosen.hasFileExtension (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

bool replacesUnasked (const juce::File& chosen)
{
    const auto target = withExtension (chosen);
    // The target can differ from what the dialog confirmed only when the extension was added, and
    // an existing file at that new name would then be overwritten without a prompt.
    return target != chosen && target.exists();
}

juce::String load (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return "\"" + file.getFileName() + "\" could not be read; nothing was changed.";

    auto* ours = dynamic_cast<PluginProcessor*> (&processor);
    // Clamps the byte count to int range, because state::load takes an int size.
    const auto size = (int) std::min (data.getSize(), (size_t) std::numeric_limits<int>::max());

    if (ours == nullptr || ! state::load (ours->apvts, data.getData(), size))
        return "\"" + file.getFileName() + "\" is not a saved state of Ostra Tolvane; nothing was changed.";

    return {};
}

juce::String windowTitle (const juce::File& stateFile)
{
    const juce::String app ("Ostra Tolvane");
    return stateFile == juce::File() ? app : stateFile.getFileNameWithoutExtension() + " - " + app;
}
} // namespace ostra::stateFiles
