// The manual's plots show what the processor does: their data is checked against the filter and
// LFO formulas, so the pictures cannot drift from the code.
#include "PlotData.h"
#include "dsp/LfoBank.h"
#include "tools/CliFixture.h"

#include <complex>

namespace ostra::test
{
namespace
{
    cli::ProcessorSettings settingsWith (const std::vector<std::pair<const char*, const char*>>& sets, std::optional<double> bpm = {})
    {
        cli::ProcessorSettings settings;
        for (const auto& [id, value] : sets)
            settings.sets.push_back (cli::parseAssignment (juce::String (id) + "=" + value));
        settings.bpm = bpm;
        settings.blockSize = 64;
        std::ostringstream warnings;
        settings.prepare (warnings);
        return settings;
    }

    /** One crossover's low-pass at z = e^{j w}: (g / (1 - (1 - g) z^-1))^4, g = 1 - exp (-2 pi f / sr). */
    std::complex<double> lowpass (double cutoff, double sampleRate, double frequency)
    {
        const auto g = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate);
        const auto zInverse = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
        return std::pow (g / (1.0 - (1.0 - g) * zInverse), 4.0);
    }
} // namespace

TEST_F (CliFixture, BandPlotMatchesTheFilterFormulasAndSumsToTheInput)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> sets;
        std::array<double, 3> effective; // after the spacing rule: each at least 1.35 times the one below
    };

    const Case cases[] = {
        { {}, { 170.0, 900.0, 5000.0 } },
        { { { "xover1", "400" }, { "xover2", "450" }, { "xover3", "12000" } }, { 400.0, 540.0, 12000.0 } },
    };

    for (const auto& c : cases)
    {
        const auto r = cli::plot::bandResponses (settingsWith (c.sets));
        ASSERT_EQ (r.frequencies.size(), r.bands[3].size());
        double worstBand = 0.0, worstSum = 0.0;

        for (size_t k = 0; k < r.frequencies.size(); ++k)
        {
            const auto f = r.frequencies[k];
            // Band k is the low-pass of what the bands below left; band 4 is the rest.
            std::array<std::complex<double>, 4> expected;
            std::complex<double> left = 1.0;
            for (size_t b = 0; b < 3; ++b)
            {
                expected[b] = lowpass (c.effective[b], r.sampleRate, f) * left;
                left -= expected[b];
            }
            expected[3] = left;

            for (size_t b = 0; b < 4; ++b)
                if (std::abs (expected[b]) > 1.0e-4) // above -80 dB, where float samples still resolve it
                    worstBand = std::max (worstBand, std::abs (20.0 * std::log10 (std::abs (r.bands[b][k]) / std::abs (expected[b]))));

            const auto sum = r.bands[0][k] + r.bands[1][k] + r.bands[2][k] + r.bands[3][k];
            worstSum = std::max (worstSum, std::abs (20.0 * std::log10 (std::abs (sum))));
        }

        EXPECT_LT (worstBand, 0.1) << "largest band error, dB";
        EXPECT_LT (worstSum, 0.01) << "largest error of the sum, dB";
    }

    // The plot itself.
    ASSERT_EQ (run ({ "plot", "bands", file ("bands.png").getFullPathName(), "--set", "xover1=300" }).status, 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file ("bands.png")).getWidth(), 1000);
}

TEST_F (CliFixture, ShapeAndMotionPlotsShowWhatTheLfosDo)
{
    const auto curves = cli::plot::shapeCurves (256);
    for (int s = 0; s < 6; ++s)
    {
        ASSERT_EQ (curves.shapes[(size_t) s].size(), 256u);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (curves.shapes[(size_t) s][(size_t) i], LfoBank::shapeValue (s, i / 256.0), 1.0e-6) << "shape " << s << " at " << i;
    }

    // Each band's published position: clamp (pan + depth shape (phase + offset)), band 1 centred
    // while the low band is mono-locked; the phase at the block's last sample.
    const auto settings = settingsWith ({ { "b1Depth", "100" }, { "b2Shape", "Square" }, { "b3Pan", "40" }, { "b3Phase", "90" }, { "b4Depth", "100" }, { "b4Division", "1/4" } }, 96.0);
    const auto m = cli::plot::motion (settings, 2);
    const auto processor = settings.makeProcessor();
    const auto value = [&processor] (size_t band, const char* name)
    { return processor->apvts.getRawParameterValue ("b" + juce::String (band + 1) + name)->load(); };
    ASSERT_EQ (m.ends.back(), (int64_t) std::llround (2 * 4 * 60.0 / 96.0 * 48000.0));

    for (size_t b = 0; b < numBands; ++b)
    {
        const auto rate = LfoBank::rate (true, value (b, "Division"), value (b, "Rate"), 96.0);

        for (size_t k = 0; k < m.ends.size(); ++k)
        {
            const auto phase = std::fmod ((double) (m.ends[k] - 1) * rate / 48000.0 + value (b, "Phase") / 360.0, 1.0);
            const auto expected = b == 0 ? 0.0f : juce::jlimit (-1.0f, 1.0f, value (b, "Pan") / 100.0f + value (b, "Depth") / 100.0f * LfoBank::shapeValue ((int) value (b, "Shape"), phase));
            ASSERT_NEAR (m.positions[b][k], expected, 1.0e-4) << "band " << b + 1 << " after block " << k;
        }
    }

    for (const auto* what : { "shapes", "motion" })
        EXPECT_EQ (run ({ "plot", what, file ("p.png").getFullPathName() }).status, 0) << what;
    EXPECT_NE (run ({ "plot", "motion", file ("p.png").getFullPathName(), "--bpm", "0" }).status, 0);
    EXPECT_NE (run ({ "plot", "wobble", file ("p.png").getFullPathName() }).status, 0);
}
TEST_F (CliFixture, BalancePlotMeasuresHowFarAMonoToneLeans)
{
    // Bands standing still, band 2 hard right: a mono tone's balance is fixed by the band
    // responses, left = |1 - H2| and right = |1 + (sqrt2 - 1) H2| (the centre gains are 1).
    const auto settings = settingsWith ({ { "b2Pan", "100" }, { "b2Depth", "0" }, { "b3Depth", "0" }, { "b4Depth", "0" } });

    for (const auto tone : { 60.0, 300.0, 2000.0 })
    {
        const auto h1 = lowpass (170.0, 48000.0, tone);
        const auto h2 = lowpass (900.0, 48000.0, tone) * (1.0 - h1);
        const auto expected = 20.0 * std::log10 (std::abs (1.0 - h2) / std::abs (1.0 + (std::sqrt (2.0) - 1.0) * h2));
        const auto b = cli::plot::balance (settings, { tone }, 1);
        ASSERT_FALSE (b.decibels[0].empty());

        for (const auto d : b.decibels[0])
            ASSERT_NEAR (d, expected, 0.02) << tone << " Hz";
    }

    // The manual's table: how far a mono tone leans at the defaults and two ways to steady it.
    const auto manual = juce::File (OSTRA_MANUAL_PATH).loadFileAsString();
    const std::vector<double> tones { 40.0, 60.0, 82.0, 120.0 };
    std::vector<cli::plot::Balance> columns;

    for (const auto& sets : { std::vector<std::pair<const char*, const char*>> {}, { { "b2Depth", "0" } }, { { "xover1", "800" } } })
        columns.push_back (cli::plot::balance (settingsWith (sets), tones, 6));

    for (size_t t = 0; t < tones.size(); ++t)
    {
        auto row = "| " + juce::String ((int) tones[t]) + " Hz |";
        for (const auto& column : columns)
            row << " " << juce::String (column.swing (t), 1) << " dB |";
        EXPECT_TRUE (manual.contains (row)) << row;
    }

    ASSERT_EQ (run ({ "plot", "balance", file ("b.png").getFullPathName(), "--tone", "50", "--bars", "2" }).status, 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file ("b.png")).getWidth(), 1000);
    EXPECT_NE (run ({ "plot", "balance", file ("b.png").getFullPathName(), "--tone", "5" }).status, 0);
}
} // namespace ostra::test
