#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostra::state
{
/** The state blob hosts store: JUCE's binary wrapper (magic "VC2!", a 32-bit length, the text, a
    zero byte) around one line of XML with the root "OstraState" and one PARAM element (id, value)
    per parameter. These functions are the only readers and writers of it. */

/** The XML of a blob of this plug-in, or null for anything a load ignores: 8 bytes or fewer,
    another magic number, a length of 0 or less, text that is not well-formed UTF-8 in its shortest
    form or does not parse (or holds a processing instruction inside the root, on which JUCE's
    reader never returns), or a root other than "OstraState" in any letter case. */
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

/** Writes the parameter tree as a blob, each known parameter's value written from the parameter
    itself, so that loading a blob and saving again always gives the same bytes. */
void save (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination);

/** Loads a blob into the parameter tree; returns false, changing nothing, for a blob readXml
    refuses. Otherwise each PARAM of a known parameter sets it (clamped and snapped; without a
    value, or with a value that reads as NaN, to its default); a parameter the blob leaves out
    keeps its current value; repeated attributes count once, as the first; anything else in the
    blob is kept and saved again but changes nothing. */
bool load (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
} // namespace ostra::state
