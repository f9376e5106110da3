#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ostra::test
{
/** The 43 parameters as hosts must see them, written out literally (not from the product's own
    table): what the parameter tests and the host tests pin. */
struct ExpectedParameter
{
    enum class Kind
    {
        floating,
        boolean,
        choice
    };

    juce::String id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    const char* label;
    const char* defaultText;
    const char* lowText; ///< the text at the bottom of the range
    const char* highText; ///< and at the top
};

/** In host order. Built once and kept, so that a reference to an entry stays valid: a table
    returned by value died with the statement that read it, and an entry held from it was read
    from freed memory. */
inline const std::vector<ExpectedParameter>& expectedParameters()
{
    static const auto built = []
    {
        using Kind = ExpectedParameter::Kind;
        std::vector<ExpectedParameter> table {
            { "xover1", "Crossover 1", Kind::floating, 50, 800, 1, 170, "Hz", "170", "50", "800" },
            { "xover2", "Crossover 2", Kind::floating, 250, 5000, 1, 900, "Hz", "900", "250", "5000" },
            { "xover3", "Crossover 3", Kind::floating, 1200, 16000, 1, 5000, "Hz", "5000", "1200", "16000" },
            { "mix", "Mix", Kind::floating, 0, 100, 0.1f, 100, "%", "100.0", "0.0", "100.0" },
            { "output", "Output", Kind::floating, -24, 12, 0.1f, 0, "dB", "0.0", "-24.0", "12.0" },
            { "sync", "Tempo Sync", Kind::boolean, 0, 1, 1, 1, "", "On", "Off", "On" },
            { "lowMono", "Low Band Mono Lock", Kind::boolean, 0, 1, 1, 1, "", "On", "Off", "On" },
        };

        const float depth[] = { 0, 50, 50, 50 };
        const float rate[] = { 0.1f, 0.18f, 0.32f, 0.55f };
        const char* rateText[] = { "0.100", "0.180", "0.320", "0.550" };
        const float width[] = { 0, 100, 100, 100 };
        const float shape[] = { 0, 0, 0, 1 };
        const char* shapeText[] = { "Sine", "Sine", "Sine", "Triangle" };
        const float division[] = { 0, 0, 1, 2 };
        const char* divisionText[] = { "2 bars", "2 bars", "1/1D", "1 bar" };

        for (int b = 0; b < 4; ++b)
        {
            const auto id = [b] (const char* suffix)
            { return "b" + juce::String (b + 1) + suffix; };

            table.push_back ({ id ("Pan"), "Pan Center", Kind::floating, -100, 100, 0.1f, 0, "%", "0.0", "-100.0", "100.0" });
            table.push_back ({ id ("Depth"), "Pan Depth", Kind::floating, 0, 100, 0.1f, depth[b], "%", depth[b] == 0 ? "0.0" : "50.0", "0.0", "100.0" });
            table.push_back ({ id ("Rate"), "Rate", Kind::floating, 0.01f, 12, 0.001f, rate[b], "Hz", rateText[b], "0.010", "12.000" });
            table.push_back ({ id ("Phase"), "Phase", Kind::floating, 0, 360, 0.1f, 0, "deg", "0.0", "0.0", "360.0" });
            table.push_back ({ id ("Width"), "Width", Kind::floating, 0, 200, 0.1f, width[b], "%", width[b] == 0 ? "0.0" : "100.0", "0.0", "200.0" });
            table.push_back ({ id ("Shape"), "LFO Shape", Kind::choice, 0, 5, 1, shape[b], "", shapeText[b], "Sine", "Random Hold" });
            table.push_back ({ id ("Division"), "Sync Division", Kind::choice, 0, 11, 1, division[b], "", divisionText[b], "2 bars", "1/32" });
            table.push_back ({ id ("Bypass"), "Band Bypass", Kind::boolean, 0, 1, 1, 0, "", "Off", "Off", "On" });
            table.push_back ({ id ("Solo"), "Band Solo", Kind::boolean, 0, 1, 1, 0, "", "Off", "Off", "On" });
        }

        return table;
    }();
    return built;
}
} // namespace ostra::test
