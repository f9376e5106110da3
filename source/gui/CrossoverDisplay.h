#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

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
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;

    explicit CrossoverDisplay (PluginProcessor& processor);
    ~CrossoverDisplay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Drains the processor's output queue into the spectrum, then repaints. */
    void timerCallback() override;

    /** x = 18 + ln (f / 40) / ln (500) * plot width; not clamped. */
    float frequencyToX (float frequency) const;

    /** f = 40 * 500^t with t = (x - 18) / plot width clamped to 0..1: always 40 Hz..20 kHz. */
    float xToFrequency (float x) const;

    /** The crossover (0..2) nearest to x when it is less than 24 pixels away, else -1. */
    int findNearestCrossover (float x) const;

    /** Smoothed linear magnitude of bins 0..1024; 1 is a full-scale sine (0 dBFS). */
    const std::array<float, numBins>& getSpectrum() const { return spectrum; }

    /** y of a level in dBFS on the trace: 0 dBFS at plot top + 36, -90 dBFS at plot bottom - 18. */
    float levelToY (float decibels) const;

private:
    juce::Rectangle<float> plotArea() const;
    float crossoverValue (int index) const;
    void analyseFrame();

    PluginProcessor& processor;
    int dragIndex = -1;
    juce::dsp::FFT fft { fftOrder };
    float fftFifo[2][fftSize] {};
    float fftData[2][2 * fftSize] {};
    std::array<float, numBins> spectrum {};
    int fftFifoIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDisplay)
};
} // namespace ostra
