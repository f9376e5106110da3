#pragma once

#include "Artwork.h"
#include "BandPanel.h"
#include "CrossoverDisplay.h"
#include "HardwareLookAndFeel.h"
#include "ParameterKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
class PluginProcessor;

/** The plug-in window: a hardware-style plate with the crossover display, four band strips, the
    MIX and OUTPUT knobs, the SYNC and LOW MONO switches and the credits. Laid out for 1280 x 900
    and scaled with the window. */
class PluginEditor final : public juce::AudioProcessorEditor
    , public juce::Timer
{
public:
    explicit PluginEditor (PluginProcessor& processor, const Artwork& artwork = Artwork::embedded());
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Repaints the header strip. */
    void timerCallback() override;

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
    /** The plate (background picture, border, engraved texts, footer, screws) at the current
        size, drawn once per size: nothing on it moves. */
    const juce::Image& plate();
    void paintPlate (juce::Graphics& g) const;
    void drawEngravedText (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h, float size) const;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> lowMonoAttachment;
    juce::Image plateImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
} // namespace ostra
