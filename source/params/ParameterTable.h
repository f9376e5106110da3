#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace ostra
{
/** The four bands and the three crossovers between them. Audio, state and editor code keeps
    per-band data in arrays indexed 0..3 (band number - 1). */
inline constexpr int numBands = 4;
inline constexpr int numCrossovers = numBands - 1;

/** What a parameter is to a host. */
enum class ParameterKind
{
    continuous,
    toggle,
    choice
};

/** What the audio path takes of a parameter's plain value. */
enum class EngineScale
{
    asIs, ///< the plain value (Hz, degrees)
    percent, ///< plain / 100: a fraction
    decibels, ///< the linear gain of plain dB
    index, ///< the nearest whole number: a choice's item
    onOff ///< 1 at 0.5 and above, else 0
};

/** One item of a choice: its name for hosts and its caption on the panel. */
struct ChoiceItem
{
    const char* name;
    const char* caption;
};

/** Everything declared about one parameter. A band parameter exists once per band: its id is the
    suffix after "b" and the band number, and its default may differ per band. */
struct ParameterDeclaration
{
    const char* id;
    const char* name;
    ParameterKind kind;
    EngineScale scale;
    float minimum, maximum, step;
    std::array<float, numBands> defaults; ///< per band; a global parameter uses the first
    const char* unit;
    const char* caption; ///< on the panel; nullptr for the crossovers, which are dragged on the display
    const ChoiceItem* items = nullptr;
    int numItems = 0;

    float defaultFor (int bandIndex) const noexcept { return defaults[(size_t) bandIndex]; }

    /** The plain value as the audio path takes it. */
    float engineValue (float plain) const noexcept
    {
        switch (scale)
        {
            case EngineScale::percent:
                return plain * 0.01f;
            case EngineScale::decibels:
                return juce::Decibels::decibelsToGain (plain);
            case EngineScale::index:
                return (float) std::lround (plain);
            case EngineScale::onOff:
                return plain >= 0.5f ? 1.0f : 0.0f;
            case EngineScale::asIs:
                break;
        }

        return plain;
    }
};

/** The parameter set. IDs, ranges and the order are an external interface: hosts store
    automation and sessions by them, so they never change. */
namespace params
{
    inline constexpr ChoiceItem shapeItems[] = {
        { "Sine", "SINE" },
        { "Triangle", "TRIANGLE" },
        { "Square", "SQUARE" },
        { "Saw Up", "SAW UP" },
        { "Saw Down", "SAW DOWN" },
        { "Random Hold", "RANDOM" },
    };

    inline constexpr ChoiceItem divisionItems[] = {
        { "2 bars", "2 BARS" },
        { "1/1D", "1/1D" },
        { "1 bar", "1 BAR" },
        { "1/2D", "1/2D" },
        { "1/2", "1/2" },
        { "1/4D", "1/4D" },
        { "1/4", "1/4" },
        { "1/8D", "1/8D" },
        { "1/8", "1/8" },
        { "1/16D", "1/16D" },
        { "1/16", "1/16" },
        { "1/32", "1/32" },
    };

    /** Length of one LFO cycle in quarter-note beats, per division item; a bar is 4 beats. */
    inline constexpr std::array<double, std::size (divisionItems)> divisionBeats { 8.0, 6.0, 4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25, 0.125 };

    using Kind = ParameterKind;
    using Scale = EngineScale;
    constexpr std::array<float, numBands> same (float v) { return { v, v, v, v }; }

    inline constexpr ParameterDeclaration xover1 { "xover1", "Crossover 1", Kind::continuous, Scale::asIs, 50.0f, 800.0f, 1.0f, same (170.0f), "Hz", nullptr };
    inline constexpr ParameterDeclaration xover2 { "xover2", "Crossover 2", Kind::continuous, Scale::asIs, 250.0f, 5000.0f, 1.0f, same (900.0f), "Hz", nullptr };
    inline constexpr ParameterDeclaration xover3 { "xover3", "Crossover 3", Kind::continuous, Scale::asIs, 1200.0f, 16000.0f, 1.0f, same (5000.0f), "Hz", nullptr };
    inline constexpr ParameterDeclaration mix { "mix", "Mix", Kind::continuous, Scale::percent, 0.0f, 100.0f, 0.1f, same (100.0f), "%", "MIX" };
    inline constexpr ParameterDeclaration output { "output", "Output", Kind::continuous, Scale::decibels, -24.0f, 12.0f, 0.1f, same (0.0f), "dB", "OUTPUT" };
    inline constexpr ParameterDeclaration sync { "sync", "Tempo Sync", Kind::toggle, Scale::onOff, 0.0f, 1.0f, 1.0f, same (1.0f), "", "SYNC" };
    inline constexpr ParameterDeclaration lowMono { "lowMono", "Low Band Mono Lock", Kind::toggle, Scale::onOff, 0.0f, 1.0f, 1.0f, same (1.0f), "", "LOW MONO" };

    inline constexpr ParameterDeclaration pan { "Pan", "Pan Center", Kind::continuous, Scale::percent, -100.0f, 100.0f, 0.1f, same (0.0f), "%", "PAN" };
    inline constexpr ParameterDeclaration depth { "Depth", "Pan Depth", Kind::continuous, Scale::percent, 0.0f, 100.0f, 0.1f, { 0.0f, 50.0f, 50.0f, 50.0f }, "%", "DEPTH" };
    inline constexpr ParameterDeclaration rate { "Rate", "Rate", Kind::continuous, Scale::asIs, 0.01f, 12.0f, 0.001f, { 0.1f, 0.18f, 0.32f, 0.55f }, "Hz", "RATE Hz" };
    inline constexpr ParameterDeclaration phase { "Phase", "Phase", Kind::continuous, Scale::asIs, 0.0f, 360.0f, 0.1f, same (0.0f), "deg", "PHASE" };
    inline constexpr ParameterDeclaration width { "Width", "Width", Kind::continuous, Scale::percent, 0.0f, 200.0f, 0.1f, { 0.0f, 100.0f, 100.0f, 100.0f }, "%", "WIDTH" };
    inline constexpr ParameterDeclaration shape { "Shape", "LFO Shape", Kind::choice, Scale::index, 0.0f, (float) std::size (shapeItems) - 1, 1.0f, { 0.0f, 0.0f, 0.0f, 1.0f }, "", "SHAPE", shapeItems, (int) std::size (shapeItems) };
    inline constexpr ParameterDeclaration division { "Division", "Sync Division", Kind::choice, Scale::index, 0.0f, (float) std::size (divisionItems) - 1, 1.0f, { 0.0f, 0.0f, 1.0f, 2.0f }, "", "DIV", divisionItems, (int) std::size (divisionItems) };
    inline constexpr ParameterDeclaration bypass { "Bypass", "Band Bypass", Kind::toggle, Scale::onOff, 0.0f, 1.0f, 1.0f, same (0.0f), "", "BYP" };
    inline constexpr ParameterDeclaration solo { "Solo", "Band Solo", Kind::toggle, Scale::onOff, 0.0f, 1.0f, 1.0f, same (0.0f), "", "SOLO" };

    /** Host order: the global parameters, then for each band 1..4 the band parameters. */
    inline constexpr std::array<const ParameterDeclaration*, 7> globals { &xover1, &xover2, &xover3, &mix, &output, &sync, &lowMono };
    inline constexpr std::array<const ParameterDeclaration*, 9> perBand { &pan, &depth, &rate, &phase, &width, &shape, &division, &bypass, &solo };
    inline constexpr int count = (int) globals.size() + numBands * (int) perBand.size();

    /** Whether two IDs (or band suffixes) are the same text. */
    constexpr bool sameId (const char* a, const char* b) noexcept
    {
        while (*a != 0 && *a == *b)
            ++a, ++b;

        return *a == *b;
    }

    /** Host index of a global parameter, or of a band parameter for band index 0..3; -1 if the
        declaration is not of that sort. Found by ID: addresses of distinct declarations do not
        compare in a constant expression where the code may be position-independent. */
    constexpr int indexOf (const ParameterDeclaration& entry, int bandIndex = 0) noexcept
    {
        for (size_t i = 0; i < globals.size(); ++i)
            if (sameId (globals[i]->id, entry.id))
                return (int) i;

        for (size_t i = 0; i < perBand.size(); ++i)
            if (sameId (perBand[i]->id, entry.id))
                return (int) globals.size() + bandIndex * (int) perBand.size() + (int) i;

        return -1;
    }

    /** Crossover k + 1 for k = 0..2. */
    inline constexpr std::array<const ParameterDeclaration*, numCrossovers> crossovers { &xover1, &xover2, &xover3 };

    /** Inside the audio path, and when dragged, a crossover stays at least this ratio above the one below. */
    inline constexpr float crossoverSpacing = 1.35f;
} // namespace params

/** A band parameter a stage takes as it is (its engine scale applied), and the per-band setting
    it fills: declared beside the stage, so adding one is a table entry, a setting and this line.
    Its host index is worked out when it is declared, never on the audio thread. */
template <typename Settings, typename Value>
struct BandSetting
{
    constexpr BandSetting (const ParameterDeclaration& entry, std::array<Value, numBands> Settings::*field)
        : parameter (&entry), setting (field), firstIndex (params::indexOf (entry, 0))
    {
    }

    const ParameterDeclaration* parameter;
    std::array<Value, numBands> Settings::*setting;
    int firstIndex; ///< band 1's; the bands follow params::perBand.size() apart
};

/** "b" + band number (1..4) + suffix, e.g. bandParameterID (2, "Rate") == "b2Rate". */
inline juce::String bandParameterID (int bandNumber, const char* suffix)
{
    return "b" + juce::String (bandNumber) + suffix;
}

/** The ID of a band parameter for band number 1..4, e.g. "b2Rate". */
inline juce::String bandParameterID (int bandNumber, const ParameterDeclaration& entry)
{
    return bandParameterID (bandNumber, entry.id);
}

/** Calls visit (entry, id, bandIndex) for every parameter in host order (a global one with
    band index 0): the one walk the layout and the stored values both take. */
template <typename Visit>
void forEachParameter (Visit&& visit)
{
    for (const auto* entry : params::globals)
        visit (*entry, juce::String (entry->id), 0);

    for (int b = 0; b < numBands; ++b)
        for (const auto* entry : params::perBand)
            visit (*entry, bandParameterID (b + 1, *entry), b);
}

/** "xover" + k for crossover k = 1..3. */
inline juce::String crossoverParameterID (int crossoverNumber)
{
    return params::crossovers[(size_t) crossoverNumber - 1]->id;
}

/** The names of a choice parameter's items, in order. */
inline juce::StringArray itemNames (const ParameterDeclaration& entry)
{
    juce::StringArray names;
    for (int i = 0; i < entry.numItems; ++i)
        names.add (entry.items[i].name);
    return names;
}

/** The captions of a choice parameter's items on the panel, in order. */
inline juce::StringArray itemCaptions (const ParameterDeclaration& entry)
{
    juce::StringArray captions;
    for (int i = 0; i < entry.numItems; ++i)
        captions.add (entry.items[i].caption);
    return captions;
}
} // namespace ostra
