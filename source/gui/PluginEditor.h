#pragma once

#include "Artwork.h"
#include "BandPanel.h"
#include "CrossoverDisplay.h"
#include "EditorZoom.h"
#include "HardwareLookAndFeel.h"
#include "ParameterKnob.h"
#include "WindowColormap.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
class PluginProcessor;

/** The plug-in window: a hardware-style plate with the crossover display, four band strips, the
    MIX and OUTPUT knobs, the SYNC and LOW MONO switches and the credits. Laid out for 1280 x 900
    and shown at the user's zoom (75 % to 200 %, from a right click on the plate or Ctrl + plus
    and Ctrl + minus), drawn at that resolution; a size a host imposes scales the layout. */
class PluginEditor final : public juce::AudioProcessorEditor
    , public juce::Timer
{
public:
    /** zoomMemory: where the zoom is kept; by default the user's (ZoomMemory::forUser). */
    explicit PluginEditor (PluginProcessor& processor, const Artwork& artwork = Artwork::embedded(), std::unique_ptr<ZoomMemory> zoomMemory = {});
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A right click on the plate (or a band strip's) opens the zoom menu. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Ticks at 20 Hz. The header strip is static drawing, repainted with the rest of the plate
        when that changes, so the tick invalidates nothing; the display's notice of a missing
        audio device comes and goes with the device. */
    void timerCallback() override;

    /** Asks whether audio runs; while it says no, the display shows noAudioDeviceNotice. By
        default the standalone app's device (standaloneAudioRunning); none in a host. */
    void setAudioRunningCheck (std::function<bool()> check);

    static constexpr const char* noAudioDeviceNotice = "No audio device: choose one in Options > Audio/MIDI Settings";

    /** The zoom in percent, one of zoom::choices. */
    int zoom() const noexcept { return zoomPercent; }

    /** Shows the editor at one of zoom::choices (others are ignored) and remembers it. */
    void setZoom (int percent);

    /** The menu of sizes, the current one ticked; picking one sets it. */
    juce::PopupMenu zoomMenu();

    /** Ctrl + plus (or Ctrl + =) and Ctrl + minus step through the sizes; false for other keys. */
    bool handleZoomKey (const juce::KeyPress& key);

    /** The keys pressed anywhere in the window that nothing else took: the zoom keys, and Tab
        while no control has the keyboard focus (it goes to the first control, with Shift to
        the last). */
    bool handleWindowKey (const juce::KeyPress& key);

    /** Paints the editor's own plate (everything but its children): what lies beneath them. */
    void paintBackdrop (juce::Graphics& g);

    /** The ten lines of the credits box. */
    static juce::String creditsText();

    HardwareLookAndFeel lookAndFeel;
    juce::Image backgroundImage;
    CrossoverDisplay crossoverDisplay;
    std::array<std::unique_ptr<BandPanel>, numBands> bandPanels;
    std::array<std::unique_ptr<ParameterKnob>, 2> globalKnobs;
    juce::TextButton creditsButton { "CREDITS" };
    juce::ToggleButton syncButton { params::sync.caption };
    juce::ToggleButton lowMonoButton { params::lowMono.caption };

private:
    /** The size the zoom asks for. */
    juce::Rectangle<int> zoomedBounds() const noexcept;

    /** True while the editor has the size its zoom asks for: the children keep their design
        bounds and are scaled as a whole. */
    bool isAtZoomedSize() const noexcept;

    /** The plate (background picture, border, engraved texts, footer, screws) for the current
        size drawn once at the device's resolution (deviceScale device pixels to a pixel of the
        editor): nothing on it moves. */
    const juce::Image& plate (float deviceScale);
    /** The plate laid out for width x height: the flat fill and background picture first unless
        withBackground is false (the background is already there). */
    void paintPlate (juce::Graphics& g, int width, int height, bool withBackground) const;
    void drawEngravedText (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h, float size) const;

    /** Passes the keys pressed anywhere in the window to the editor. */
    struct ZoomKeys final : juce::KeyListener
    {
        explicit ZoomKeys (PluginEditor& e)
            : editor (e)
        {
        }

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.handleWindowKey (key); }

        PluginEditor& editor;
    };

    void parentHierarchyChanged() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> lowMonoAttachment;
    juce::Image plateImage;
    juce::Point<int> plateLayout;
    std::unique_ptr<ZoomMemory> zoomMemory;
    std::function<bool()> audioRunning;
    int zoomPercent = 100;
    ZoomKeys zoomKeys { *this };
    juce::Component::SafePointer<juce::Component> keysListenedAt;
    WindowColormap windowColormap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
} // namespace ostra
