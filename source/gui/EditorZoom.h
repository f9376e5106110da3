#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace ostra
{
/** The editor's size, as a percentage of its design size of 1280 x 900. */
namespace zoom
{
    /** The sizes a user picks from, smallest first. */
    inline constexpr std::array<int, 5> choices { 75, 100, 125, 150, 200 };

    /** True for one of the choices. */
    bool isChoice (int percent) noexcept;

    /** The next larger choice (step > 0) or the next smaller (step < 0); the ends stay where they are. */
    int stepped (int percent, int step) noexcept;

    /** The menu's text for a choice: "150 %". */
    juce::String caption (int percent);
} // namespace zoom

/** Where a user's zoom is kept between editors and sessions: outside the state blob, as it belongs
    to the user, not to the song. */
class ZoomMemory
{
public:
    virtual ~ZoomMemory() = default;

    /** The zoom kept, one of zoom::choices; 100 when none is, or what is kept is not a choice. */
    virtual int recall() const = 0;

    /** Keeps one of zoom::choices for the editors opened later; a failure to write goes unreported. */
    virtual void remember (int percent) = 0;

    /** The user's: in the standalone app among its own settings (the value "editorZoom"), in a
        plug-in in the file "Ostra Tolvane/editor.settings" of the user's configuration folder. */
    static std::unique_ptr<ZoomMemory> forUser (juce::AudioProcessor::WrapperType wrapper);

    /** Kept in a settings file of its own, as the plug-ins keep it. */
    static std::unique_ptr<ZoomMemory> inFile (const juce::File& settingsFile);

    /** Recalls percent and keeps nothing: a picture drawn at a given size. */
    static std::unique_ptr<ZoomMemory> fixed (int percent);
};
} // namespace ostra
