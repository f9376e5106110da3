#include "PluginProcessor.h"

#include "gui/PluginEditor.h"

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

    /** True when the bytes, up to n or the first zero byte, are well-formed UTF-8 in its shortest
        form (no overlong sequences, surrogates or values above U+10FFFF), as a save writes it. */
    bool isWellFormedUtf8 (const uint8_t* s, int n)
    {
        for (int i = 0; i < n && s[i] != 0;)
        {
            const auto c = s[i];

            if (c < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            uint8_t low = 0x80, high = 0xbf;

            if (c >= 0xc2 && c <= 0xdf)
                extra = 1;
            else if (c == 0xe0)
                extra = 2, low = 0xa0;
            else if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef)
                extra = 2;
            else if (c == 0xed)
                extra = 2, high = 0x9f;
            else if (c == 0xf0)
                extra = 3, low = 0x90;
            else if (c >= 0xf1 && c <= 0xf3)
                extra = 3;
            else if (c == 0xf4)
                extra = 3, high = 0x8f;
            else
                return false;

            if (i + extra > n - 1 || s[i + 1] < low || s[i + 1] > high)
                return false;

            for (int k = 2; k <= extra; ++k)
                if ((s[i + k] & 0xc0) != 0x80)
                    return false;

            i += extra + 1;
        }

        return true;
    }

    /** True when a processing instruction ("<?") follows the start of the first element, up to n
        bytes or the first zero byte. Saves have one only before it: the XML declaration. */
    bool hasInstructionAfterTheRoot (const uint8_t* s, int n)
    {
        bool inRoot = false;

        for (int i = 0; i + 1 < n && s[i + 1] != 0; ++i)
        {
            if (s[i] != '<')
                continue;

            if (inRoot && s[i + 1] == '?')
                return true;

            inRoot = inRoot || (s[i + 1] != '?' && s[i + 1] != '!');
        }

        return false;
    }

    /** Keeps only the first of repeated attributes, in every element: the parameter tree reads the
        first one, while a save would write the last. */
    void dropRepeatedAttributes (juce::XmlElement& element)
    {
        juce::StringArray names, values;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (! names.contains (element.getAttributeName (i)))
            {
                names.add (element.getAttributeName (i));
                values.add (element.getAttributeValue (i));
            }
        }

        if (names.size() != element.getNumAttributes())
        {
            element.removeAllAttributes();

            for (int i = 0; i < names.size(); ++i)
                element.setAttribute (names[i], values[i]);
        }

        for (auto* child : element.getChildIterator())
            dropRepeatedAttributes (*child);
    }

    /** One parameter of the table, for band index 0..3 (a global one takes band 0's default). */
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec, const juce::String& id, int bandIndex)
    {
        const auto defaultValue = spec.defaultFor (bandIndex);

        switch (spec.kind)
        {
            case ParameterKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, spec.name, defaultValue >= 0.5f);
            case ParameterKind::choice:
                return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, spec.name, itemNames (spec), (int) defaultValue);
            case ParameterKind::continuous:
                break;
        }

        return makeFloatParameter (id, spec.name, spec.minimum, spec.maximum, spec.step, defaultValue, spec.unit);
    }
} // namespace

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "OstraState", createParameterLayout())
    , params (apvts)
{
}

PluginProcessor::~PluginProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* spec : params::globals)
        layout.add (makeParameter (*spec, spec->id, 0));

    for (int n = 1; n <= numBands; ++n)
        for (const auto* spec : params::perBand)
            layout.add (makeParameter (*spec, bandParameterID (n, *spec), n - 1));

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
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> PluginProcessor::readStateXml (const void* data, int sizeInBytes)
{
    // JUCE's XML reader can run past the end of text that is not valid UTF-8, it does not read
    // overlong forms back the way it writes them, and it never returns from a processing
    // instruction followed by text inside an element ("<e><?x?>t</e>"). A save never writes any
    // of these, so a blob holding them is ignored like any other that does not parse.
    if (sizeInBytes > 8)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        const auto length = std::min (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4));

        if (length > 0 && (! isWellFormedUtf8 (bytes + 8, length) || hasInstructionAfterTheRoot (bytes + 8, length)))
            return {};
    }

    auto xml = getXmlFromBinary (data, sizeInBytes);

    // The root must be our state type; letter case is not significant.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("OstraState"))
        return {};

    return xml;
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    dropRepeatedAttributes (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    // A value that reads as NaN ("nan") would pass the parameter's clamping untouched and reach
    // the audio path; it is treated as no value at all, so that parameter goes to its default.
    for (auto entry : state)
        if (entry.hasProperty ("value") && std::isnan ((float) entry.getProperty ("value")))
            entry.removeProperty ("value", nullptr);

    // A parameter the state does not mention keeps its current value. The parameter tree would
    // otherwise reset it to its default when it adds the missing entry.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (! state.getChildWithProperty ("id", ranged->paramID).isValid())
            {
                juce::ValueTree entry ("PARAM");
                entry.setProperty ("id", ranged->paramID, nullptr);
                entry.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
                state.appendChild (entry, nullptr);
            }
        }
    }

    apvts.replaceState (state);

    // Every entry of a known parameter now holds that parameter's value, written as a save
    // writes it, so that a loaded state always saves to the same bytes. (The parameter tree
    // leaves the text it was given when the value it stands for equals the current one.)
    for (auto entry : apvts.state)
        if (auto* parameter = apvts.getParameter (entry.getProperty ("id").toString()))
            entry.setProperty ("value", parameter->convertFrom0to1 (parameter->getValue()), nullptr);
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
