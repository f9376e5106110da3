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
    , params (apvts)
{
    // The standalone app saves its state when it quits; a signal must not skip that.
    if (wrapperType == wrapperType_Standalone)
        quitOnSignals = std::make_unique<QuitOnSignals>();

    // In a host, JUCE's own message thread would poll its queue every millisecond while no host
    // loop drives it (the window closed): it sleeps until there is work instead. Not where the
    // thread making us dispatches the messages itself, as JUCE's LV2 TTL writer does: resting would
    // start JUCE's thread, which then ran messages beside it (an editor's updates while the writer
    // deleted that editor: the writer crashed at times, under qemu most times).
    if ((wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2) && ! juce::MessageManager::existsAndIsCurrentThread())
        messageThreadRest = MessageThreadRest::shared();
}

PluginProcessor::~PluginProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* entry : params::globals)
        layout.add (makeParameter (*entry, entry->id, 0));

    for (int n = 1; n <= numBands; ++n)
        for (const auto* entry : params::perBand)
            layout.add (makeParameter (*entry, bandParameterID (n, *entry), n - 1));

    return layout;
}

const juce::String PluginProcessor::getName() const { return "Ostra Tolvane"; }

BandSplitter::Cutoffs PluginProcessor::crossoverValues() const noexcept
{
    return { load (params.crossovers[0]), load (params.crossovers[1]), load (params.crossovers[2]) };
}

float PluginProcessor::mixValue() const noexcept { return load (params.mix) * 0.01f; }

float PluginProcessor::outputGainValue() const noexcept
{
    return juce::Decibels::decibelsToGain (load (params.output));
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    liveFeed.setSampleRate (sampleRate);
    engine.prepare ({ sampleRate, (juce::uint32) std::max (maximumExpectedSamplesPerBlock, 0), 2 }, crossoverValues(), mixValue(), outputGainValue());
}

void PluginProcessor::releaseResources() {}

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
    const auto synced = isOn (params.sync);

    MotionEngine::Settings settings;
    settings.placement.lowMono = isOn (params.lowMono);

    bool anySolo = false;
    for (const auto& band : params.bands)
        anySolo = isOn (band.solo) || anySolo;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& source = params.bands[b];
        settings.lfo.rates[b] = MotionLfo::rate (synced,
                                                 synced ? load (source.division) : 0.0f,
                                                 synced ? 0.0f : load (source.rate),
                                                 tempo);
        settings.placement.pans[b] = load (source.pan) * 0.01f;
        settings.placement.depths[b] = load (source.depth) * 0.01f;
        settings.placement.widths[b] = load (source.width) * 0.01f;
        settings.lfo.shapes[b] = (int) std::lround (load (source.shape));
        settings.placement.active[b] = ! isOn (source.bypass) && (! anySolo || isOn (source.solo));
        settings.lfo.phaseOffsets[b] = source.phase;
    }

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
