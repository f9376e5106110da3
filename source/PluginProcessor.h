#pragma once

#include "dsp/MotionEngine.h"
#include "live/LiveFeed.h"
#include "params/ParameterTable.h"
#include "params/ParameterValues.h"
#include "standalone/QuitOnSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra
{
class MessageThreadRest;

/** The plug-in's audio processor: the parameter table's params::count parameters in apvts, a stereo in / stereo out audio path,
    live data for the editor, and the state blob that hosts store. */
class PluginProcessor final : public juce::AudioProcessor
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    /** The params::count parameters of the parameter table, in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Tempo in BPM from the host's play head, or 120 when it reports none. */
    double hostTempo() const;

    /** Live data for the editor; written only by the audio thread. */
    LiveFeed liveFeed;

    juce::AudioProcessorValueTreeState apvts;

private:
    BandSplitter::Cutoffs crossoverValues() const noexcept;
    float mixValue() const noexcept;
    float outputGainValue() const noexcept;
    void holdMessageThreadRest();

    const ParameterValues values; ///< the atomics behind apvts, found once
    MotionEngine engine;
    double currentSampleRate = 48000.0;
    std::unique_ptr<QuitOnSignals> quitOnSignals; ///< in the standalone app only
    std::shared_ptr<MessageThreadRest> messageThreadRest; ///< in a VST3 or LV2 on Linux only
    bool bypassedSinceLastBlock = false; ///< audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
} // namespace ostra
