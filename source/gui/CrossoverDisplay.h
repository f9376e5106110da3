#pragma once

#include "DisplayScale.h"
#include "SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
class PluginProcessor;

/** The live spectrum of the output on a 40 Hz..20 kHz log axis, the four bands as tinted regions
    with a marker each (sideways: pan position, upwards: level), and the three crossovers as
    lines that are dragged with the mouse. Refreshes from its own 30 Hz timer. */
class CrossoverDisplay final : public juce::Component
    , public juce::Timer
{
public:
    explicit CrossoverDisplay (PluginProcessor& processor);
    ~CrossoverDisplay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Drains the processor's output frames into the spectrum (which sinks when none came), then repaints. */
    void timerCallback() override;

    /** The geometry at the display's current size. */
    DisplayScale scale() const noexcept { return { getWidth(), getHeight() }; }

    /** The crossover (0..2) nearest to x when it is less than 24 pixels away, else -1; the lower on ties. */
    int findNearestCrossover (float x) const;

    const SpectrumAnalyser& spectrum() const noexcept { return analyser; }

    /** A press within this distance of a crossover line grabs it. */
    static constexpr float grabDistance = 24.0f;

private:
    float crossoverValue (int index) const;

    PluginProcessor& processor;
    int dragIndex = -1;
    SpectrumAnalyser analyser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDisplay)
};
} // namespace ostra
