#pragma once

#include "../params/ParameterTable.h"
#include "KeyboardAccess.h"
#include "ParameterKnob.h"

namespace ostra
{
/** The control strip of one band: five knobs, the shape and division selectors, bypass and solo. */
class BandPanel final : public juce::Component
{
public:
    BandPanel (juce::AudioProcessorValueTreeState& state, int bandIndex, juce::LookAndFeel& sharedLookAndFeel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "01  SUB / LOW" for band index 0, and so on. */
    static juce::String title (int bandIndex);

    const int bandIndex;
    std::array<std::unique_ptr<ParameterKnob>, 5> knobs;
    Selector shapeBox;
    Selector divisionBox;
    juce::ToggleButton bypassButton { params::bypass.caption };
    juce::ToggleButton soloButton { params::solo.caption };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> shapeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> divisionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> soloAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandPanel)
};
} // namespace ostra
