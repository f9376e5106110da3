#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra::stateFiles
{
/** The extension of a saved state file, with its dot. */
inline const juce::String extension { ".ostrastate" };

/** The factory presets as state files, found from the app's executable: installed on Windows
    ("Presets" beside it), installed on Linux (../share/ostra-tolvane/presets, under /usr or
    ~/.local), or in the build (build/presets/states). An invalid File when there is none. */
juce::File factoryPresetsFolder (const juce::File& executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile));

/** Where "Load a saved state..." starts: in the folder of the state last loaded or saved when it
    is still there, else in the factory presets' folder, else in documents. */
juce::File loadDialogStart (const juce::File& lastFile, const juce::File& presetsFolder, const juce::File& documents);

/** What "Save current state..." suggests: the state last loaded or saved, unless it is a factory
    preset (it is saved in documents under the same name then), else documents/"My state". Always
    with the extension. */
juce::File saveSuggestion (const juce::File& lastFile, const juce::File& presetsFolder, const juce::File& documents);

/** The file a save dialog returned, with the extension added when the user left it out. */
juce::File withExtension (const juce::File& chosen);

/** True when saving to withExtension (chosen) would replace a file the dialog never asked about:
    the extension was added and a file of that name exists. */
bool replacesUnasked (const juce::File& chosen);

/** Loads a state file into the processor. Returns an empty string, or the one-line reason nothing
    changed, naming the file: it could not be read, or it is not a state of Ostra Tolvane. */
juce::String load (juce::AudioProcessor& processor, const juce::File& file);

/** The app's window title: "Ostra Tolvane", or with a state file "Slow Pad Drift - Ostra Tolvane". */
juce::String windowTitle (const juce::File& stateFile);
} // namespace ostra::stateFiles
