#include "PluginEditor.h"

#include "../PluginProcessor.h"

namespace ostra
{
PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (1280, 900);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff424743));
}
} // namespace ostra
