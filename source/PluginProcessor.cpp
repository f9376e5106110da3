#include "PluginProcessor.h"

#include "gui/PluginEditor.h"
#include "hosted/MessageThreadRest.h"
#include "params/ToggleParameter.h"
#include "state/StateBlob.h"

namespace ostra
{
namespace
{
    std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                                   const juce::String& name,
                                                                   float minimum,
                                                                   float maximum,
                                                                   float step,
                                                                   float defaultValue,
                                                                   const juce::String& unit)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                            name,
                                                            juce::NormalisableRange<float> { minimum, maximum, step },
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (unit));
    }

    /** One parameter of the table, for band index 0..3 (a global one takes band 0's default). */
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDeclaration& entry, const juce::String& id, int bandIndex)
    {
        const auto defaultValue = entry.defaultFor (bandIndex);

        switch (entry.kind)
        {
            case ParameterKind::toggle:
                return std::make_unique<ToggleParameter> (juce::ParameterID { id, 1 }, entry.name, defaultValue >= 0.5f);
            case ParameterKind::choice:
                return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, entry.name, itemNames (entry), (int) defaultValue);
            case ParameterKind::continuous:
                break;
        }

        return makeFloatParameter (id, entry.name, entry.minimum, entry.maximum, entry.step, defaultValue, entry.unit);
    }
} // namespace

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "OstraState", createParameterLayout())
    , values (apvts)
{
    // The standalone app saves its state when it quits; a signal must not skip that.
    if (wrapperType == wrapperType_Standalone)
        quitOnSignals = std::make_unique<QuitOnSignals>();

    // Where this thread already dispatches JUCE's messages (JUCE's LV2 TTL writer runs the whole
    // plug-in on its own thread, or a host's loop drives an open editor), holding the rest now
    // could start JUCE's plug-in thread as a second dispatcher beside it: it waits until a host
    // prepares to play.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        holdMessageThreadRest();
}

void PluginProcessor::holdMessageThreadRest()
{
    // In a host, JUCE's own message thread would poll its queue every millisecond while no host
    // loop drives it (the window closed): it sleeps until there is work instead.
    if (messageThreadRest == nullptr && (wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2))
        messageThreadRest = MessageThreadRest::shared();
}

PluginProcessor::~PluginProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    forEachParameter ([&] (const ParameterDeclaration& entry, const juce::String& id, int bandIndex)
                      { layout.add (makeParameter (entry, id, bandIndex)); });
    return layout;
}

const juce::String PluginProcessor::getName() const { return "Ostra Tolvane"; }

BandSplitter::Cutoffs PluginProcessor::crossoverValues() const noexcept
{
    static_assert (params::crossovers.size() == 3, "one value per crossover");
    return { values.engine<params::xover1>(), values.engine<params::xover2>(), values.engine<params::xover3>() };
}

float PluginProcessor::mixValue() const noexcept { return values.engine<params::mix>(); }

float PluginProcessor::outputGainValue() const noexcept { return values.engine<params::output>(); }

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    holdMessageThreadRest();
    currentSampleRate = sampleRate;
    liveFeed.setSampleRate (sampleRate);
    engine.prepare ({ sampleRate, (juce::uint32) std::max (maximumExpectedSamplesPerBlock, 0), 2 }, crossoverValues(), mixValue(), outputGainValue());
}

void PluginProcessor::releaseResources() {}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The input passes as it is. The filters stand still meanwhile, holding the audio from before
    // the bypass: played on un-bypassing, that tail would come out of silence.
    bypassedSinceLastBlock = true;
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

double PluginProcessor::hostTempo() const
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;

    return 120.0;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Only stereo layouts are accepted; a host that calls anyway with fewer channels gets its
    // buffer back untouched rather than a crash.
    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto numSamples = buffer.getNumSamples();

    const auto tempo = hostTempo();
    const auto synced = values.isOn<params::sync>();

    MotionEngine::Settings settings;
    values.fill (settings.lfo, LfoBank::fromParameters);
    values.fill (settings.bands, BandPanStage::fromParameters);
    settings.bands.lowMono = values.isOn<params::lowMono>();

    bool anySolo = false;
    for (int b = 0; b < numBands; ++b)
        anySolo = values.isOn<params::solo> (b) || anySolo;

    for (int b = 0; b < numBands; ++b)
    {
        const auto i = (size_t) b;
        settings.lfo.rates[i] = LfoBank::rate (synced,
                                               synced ? values.engine<params::division> (b) : 0.0f,
                                               synced ? 0.0f : values.engine<params::rate> (b),
                                               tempo);
        settings.lfo.phaseOffsets[i] = values.source<params::phase> (b);
        settings.bands.active[i] = ! values.isOn<params::bypass> (b) && (! anySolo || values.isOn<params::solo> (b));
    }

    if (std::exchange (bypassedSinceLastBlock, false))
        engine.reset();

    engine.setTargets (crossoverValues(), mixValue(), outputGainValue());
    engine.process (left, right, numSamples, settings, liveFeed);
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new PluginEditor (*this); }
bool PluginProcessor::hasEditor() const { return true; }

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
// One program, and it has a name: hosts list it as a preset, and a nameless one shows as a blank item.
const juce::String PluginProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    state::save (apvts, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    state::load (apvts, data, sizeInBytes);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
} // namespace ostra

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ostra::PluginProcessor();
}
