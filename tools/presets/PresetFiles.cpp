/*
 * Turns each factory preset into the files that ship. stateOf applies the preset's settings to a
 * fresh processor and captures its state blob. vstPresetOf wraps that blob in a VST3 preset file,
 * and lv2PresetTtlOf embeds its base64 text in an LV2 Turtle preset. lv2ManifestEntries lists
 * every preset for the bundle manifest. slugOf gives the file names both formats use, so the
 * manifest's paths under presets/ match the name each preset file gives itself.
 */
#include "PresetFiles.h"

#include "ParameterText.h"
#include "PluginProcessor.h"

namespace ostra::presets
{
namespace
{
    const char* const ttlPrefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

    // Backslashes are escaped before quotes so that the backslashes added for quotes are not
    // doubled again: a"b becomes "a\"b".
    juce::String ttlString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    juce::String presetFileName (const FactoryPreset& preset)
    {
        return "presets/" + slugOf (preset) + ".ttl";
    }

    // The class ID JUCE's VST3 wrapper gives the component: two fixed words, then the maker's and
    // the plug-in's codes, as the 32 hex digits a preset file names it by.
    juce::String componentClassId()
    {
        // Four 8-digit uppercase hex words make exactly 32 characters, which vstPresetOf writes
        // without a terminator.
        return juce::String::formatted ("%08X%08X%08X%08X", 0xABCDEF01u, 0x9182FAEBu, (unsigned) JucePlugin_ManufacturerCode, (unsigned) JucePlugin_PluginCode);
    }
} // namespace

juce::MemoryBlock stateOf (const FactoryPreset& preset)
{
    // A default processor means each setting overrides the defaults, in the order listed.
    PluginProcessor processor;

    for (const auto* setting : preset.settings)
        cli::applyAssignment (processor, cli::parseAssignment (setting));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::String slugOf (const FactoryPreset& preset)
{
    juce::String slug;

    // Each run of characters that are not letters or digits becomes one dash, and none can lead.
    // For example, "Mono Bass, Moving Highs" gives "mono-bass-moving-highs".
    for (auto c : juce::String (preset.name).toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            slug << juce::String::charToString (c);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug << "-";
    }

    // Removes a dash left by trailing punctuation, as in a name ending with "!".
    return slug.trimCharactersAtEnd ("-");
}

juce::MemoryBlock vstPresetOf (const FactoryPreset& preset, const juce::MemoryBlock& state)
{
    // The meta-info chunk preset browsers show: the kind of file, the plug-in and the name.
    juce::XmlElement meta ("MetaInfo");

    for (const auto& [id, value] : { std::pair<const char*, juce::String> { "MediaType", "VstPreset" },
                                     { "PlugInName", JucePlugin_Name },
                                     { "PlugInCategory", JucePlugin_Vst3Category },
                                     { "Name", preset.name } })
    {
        auto* attribute = meta.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", "writeProtected");
    }

    juce::MemoryOutputStream info;
    meta.writeTo (info);

    juce::MemoryOutputStream file;
    // The header is 4 magic bytes, a 4-byte version, the 32-character class ID and the 8-byte
    // offset of the chunk list. So the Comp chunk starts at byte 48, Info follows it, and the list
    // sits at 48 + state size + info size.
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    file.write ("VST3", 4);
    file.writeInt (1);
    file.write (componentClassId().toRawUTF8(), 32);
    file.writeInt64 (headerSize + (juce::int64) state.getSize() + (juce::int64) info.getDataSize());

    file.write (state.getData(), state.getSize());
    file.write (info.getData(), info.getDataSize());

    // The chunk list: id, offset, size for each chunk (all little-endian).
    file.write ("List", 4);
    // The entry count, here the two chunks that follow: the component state and the meta info.
    file.writeInt (2);
    file.write ("Comp", 4);
    file.writeInt64 (headerSize);
    file.writeInt64 ((juce::int64) state.getSize());
    file.write ("Info", 4);
    file.writeInt64 (headerSize + (juce::int64) state.getSize());
    file.writeInt64 ((juce::int64) info.getDataSize());

    return file.getMemoryBlock();
}

juce::String lv2PresetTtlOf (const FactoryPreset& preset, const juce::MemoryBlock& state, const juce::String& pluginUri)
{
    // The subject is the file's own name relative to itself, which resolves to the presets/ path
    // the manifest gives. The state is JUCE's toBase64Encoding text of the blob from stateOf.
    return ttlPrefixes + juce::String ("<") + slugOf (preset) + ".ttl>\n"
           + "    a pset:Preset ;\n"
           + "    lv2:appliesTo <" + pluginUri + "> ;\n"
           + "    rdfs:label " + ttlString (preset.name) + " ;\n"
           + "    rdfs:comment " + ttlString (preset.description) + " ;\n"
           + "    state:state [\n"
           + "        <" + pluginUri + ":StateString> " + ttlString (state.toBase64Encoding()) + "\n"
           + "    ] .\n";
}

juce::String lv2ManifestEntries (const juce::String& pluginUri)
{
    // The property JUCE's wrapper keeps the state in, described so that the presets' use of it is
    // of a defined property.
    juce::String text = "\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n<"
                        + pluginUri + ":StateString>\n"
                        + "    a rdf:Property ;\n"
                        + "    rdfs:label \"plug-in state\" ;\n"
                        + "    rdfs:comment \"The plug-in's whole state, as the text form of its saved state.\" .\n";

    // One entry per preset, in table order, each pointing with rdfs:seeAlso at the file
    // lv2PresetTtlOf's output is saved as.
    for (const auto& preset : factoryPresets())
        text << "\n<" << presetFileName (preset) << ">\n"
             << "    a pset:Preset ;\n"
             << "    lv2:appliesTo <" << pluginUri << "> ;\n"
             << "    rdfs:seeAlso <" << presetFileName (preset) << "> .\n";

    return text;
}
} // namespace ostra::presets
