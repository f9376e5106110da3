#include "StateBlob.h"

namespace ostra::state
{
namespace
{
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

    /** The state type of the parameter tree, and the root of every blob. */
    const juce::Identifier rootType ("OstraState");
} // namespace

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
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

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // The root must be our state type; letter case is not significant.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    return xml;
}

void save (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    auto copy = parameters.copyState();

    // Every entry of a known parameter holds that parameter's value as a save writes it: the
    // tree keeps text it was loaded with while the value it stands for is unchanged ("100.00").
    // This works on the copy, so the tree itself is only touched under its own lock.
    for (auto entry : copy)
        if (auto* parameter = parameters.getParameter (entry.getProperty ("id").toString()))
            entry.setProperty ("value", parameter->convertFrom0to1 (parameter->getValue()), nullptr);

    if (const auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool load (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    const auto xml = readXml (data, sizeInBytes);

    if (xml == nullptr)
        return false;

    dropRepeatedAttributes (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    // A value that reads as NaN ("nan") would pass the parameter's clamping untouched and reach
    // the audio path; it is treated as no value at all, so that parameter goes to its default.
    for (auto entry : state)
        if (entry.hasProperty ("value") && std::isnan ((float) entry.getProperty ("value")))
            entry.removeProperty ("value", nullptr);

    // A parameter the state does not mention keeps its current value. The parameter tree would
    // otherwise reset it to its default when it adds the missing entry.
    for (auto* parameter : parameters.processor.getParameters())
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

    parameters.replaceState (state);
    return true;
}
} // namespace ostra::state
