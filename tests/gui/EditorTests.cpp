/*
 * Exercises the crossover display and the plugin editor through a test processor harness: the
 * display's log-frequency and level mapping, its spectrum peak and release, where the trace lies,
 * how presses grab the three crossovers and the limits on them, and the editor's layout, no-device
 * notice, fallback artwork, state restore and credits. Display tests share one fixture whose
 * display has the 1236 × 205 bounds the editor gives it at its design size. Audio reaches the
 * display only through the processor's live feed, and the display shows nothing new until its
 * timerCallback (or advance) drains that feed, so each test queues or processes audio before
 * ticking. The last two groups check that painting from the cached layer and repainting only the
 * invalidated areas both give the pixels of a fresh full paint.
 */
#include "gui/Palette.h"
#include "gui/PluginEditor.h"
#include "support/GuiHelpers.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    // Bytes that fail to decode as an image, used to build artwork whose pictures are all broken.
    const char notAPicture[] = "not a PNG at all";

    struct DisplayFixture : ::testing::Test
    {
        ProcessorHarness h;
        // Declared after h because it is built from h.processor, so the member order matters.
        CrossoverDisplay display { h.processor };

        // This size matches the display's bounds at the editor's design size, so the plot spans x
        // 18 to 1218 and y 50 to 173 as the numbers below expect.
        void SetUp() override { display.setSize (1236, 205); }

        /** Queues output frames as the audio thread would. */
        void queue (const juce::AudioBuffer<float>& frames)
        {
            // Both the left and right channels are pushed, so every queued buffer needs at least
            // two channels.
            h.processor.liveFeed.pushFrames (frames.getReadPointer (0), frames.getReadPointer (1), frames.getNumSamples());
        }

        // A press passes the same point twice; a drag passes its new point and then the press
        // position it started from.
        void press (float x) { display.mouseDown (mouseEventAt (display, { x, 100 }, { x, 100 })); }
        void drag (float x, float from) { display.mouseDrag (mouseEventAt (display, { x, 100 }, { from, 100 })); }
    };
} // namespace

TEST_F (DisplayFixture, MapsFrequenciesOnALogAxisFrom40HzTo20kHz)
{
    // The plot is 1200 px wide for a 500:1 range, so x = 18 + 1200 · log(f / 40) / log 500, and
    // √(40 · 20000) = 894.427 Hz lands halfway, at 618.
    EXPECT_FLOAT_EQ (display.scale().frequencyToX (40.0f), 18.0f);
    EXPECT_NEAR (display.scale().frequencyToX (20000.0f), 1218.0f, 1.0e-3f);
    EXPECT_NEAR (display.scale().frequencyToX (894.427f), 618.0f, 0.01f); // the geometric middle
    EXPECT_LT (display.scale().frequencyToX (20.0f), 18.0f); // not clamped

    EXPECT_FLOAT_EQ (display.scale().xToFrequency (18.0f), 40.0f);
    EXPECT_NEAR (display.scale().xToFrequency (1218.0f), 20000.0f, 0.01f);
    // The inverse clamps to the axis ends, unlike frequencyToX: x −50 gives 40 Hz and x 5000 gives
    // 20 kHz.
    EXPECT_FLOAT_EQ (display.scale().xToFrequency (-50.0f), 40.0f);
    EXPECT_NEAR (display.scale().xToFrequency (5000.0f), 20000.0f, 0.01f);

    // Round trips within 10 ppm show the two mappings invert each other inside the axis.
    for (const auto f : { 50.0f, 170.0f, 1234.5f, 16000.0f })
        EXPECT_NEAR (display.scale().xToFrequency (display.scale().frequencyToX (f)), f, f * 1.0e-5f);

    // The trace: 0 dBFS at y 50, -90 dBFS at y 173.
    EXPECT_FLOAT_EQ (display.scale().levelToY (0.0f), 50.0f);
    // levelToY is linear, 123 px for 90 dB, and clamps to the plot: +6 dBFS stays at 50 and −120
    // dBFS at 173.
    EXPECT_FLOAT_EQ (display.scale().levelToY (-90.0f), 173.0f);
    EXPECT_FLOAT_EQ (display.scale().levelToY (6.0f), 50.0f);
    EXPECT_FLOAT_EQ (display.scale().levelToY (-120.0f), 173.0f);
}

TEST (FrequencyText, WritesTheDisplaysAndThePlotsLabels)
{
    // Each case gives the frequency, decimals, whether trailing zeros are trimmed, and the
    // expected text; from 1 kHz up the value is shown in thousands with a k suffix.
    const std::tuple<double, int, bool, const char*> cases[] = {
        { 50.0, 1, false, "50" }, // the display's grid
        { 1000.0, 1, false, "1.0k" },
        { 20000.0, 0, false, "20k" },
        { 170.0, 2, false, "170" }, // a crossover's label on the display
        { 2500.0, 2, false, "2.50k" },
        { 229.5, 1, true, "229.5" }, // the plots (a crossover in effect)
        { 1000.0, 1, true, "1k" },
        { 12345.0, 1, true, "12.3k" },
    };

    // The streamed message names the failing case.
    for (const auto& [hz, decimals, trimmed, text] : cases)
        EXPECT_EQ (frequency::text (hz, decimals, trimmed), juce::String (text)) << hz << " Hz, " << decimals << (trimmed ? " trimmed" : "");
}

TEST_F (DisplayFixture, FullScaleSineAtABinCentreReadsZeroDbfsThenReleases)
{
    // Bins are 48000 / 2048 = 23.4375 Hz apart, so bin 100 is 2343.75 Hz; a sine exactly on a bin
    // centre puts all of its amplitude, 1.0 at full scale, into that bin and next to nothing five
    // bins away.
    const int bin = 100;
    queue (makeSine (2048, bin * 48000.0 / 2048.0, 48000.0));
    // The tick drains the one 2048-sample frame from the feed and analyses it.
    display.timerCallback();
    EXPECT_NEAR (display.spectrum().magnitudes()[bin], 1.0f, 1.0e-3f);
    EXPECT_LT (display.spectrum().magnitudes()[bin + 5], 1.0e-3f);

    // A silent frame: the peak falls by the release factor 0.72.
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    const auto before = display.spectrum().magnitudes()[bin];
    queue (silence);
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.spectrum().magnitudes()[bin], 0.72f * before);

    // Half a frame is kept for later and changes nothing yet; an idle tick sinks by 0.85.
    queue (makeSine (1024, 3000.0, 48000.0));
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.spectrum().magnitudes()[bin], 0.72f * before);
    display.timerCallback();
    EXPECT_FLOAT_EQ (display.spectrum().magnitudes()[bin], 0.85f * 0.72f * before);
    // No complete frame is left waiting in the feed after these ticks.
    EXPECT_EQ (h.processor.liveFeed.numPendingFrames(), 0);
}

TEST_F (DisplayFixture, ASineAtMinus20DbfsDrawsTheTraceOnTheMinus20Line)
{
    // An amplitude scale, 20 log10: -20 dBFS lies 2/9 of the way down from 0 to -90 dBFS.
    const int bin = 5; // 117 Hz, in band 1, where the trace has some 45 pixels per bin
    // Bin 5 is 5 × 23.4375 = 117.1875 Hz, and amplitude 0.1 is 20 · log10(0.1) = −20 dBFS.
    const auto frequency = bin * 48000.0 / 2048.0;
    queue (makeSine (2048, frequency, 48000.0, 0.1f));
    display.timerCallback();
    const auto image = render (display);

    // Five columns around the sine's x are searched for the highest pixel whose red and blue both
    // exceed half the light text colour's, so the darker background is not counted.
    const auto centre = juce::roundToInt (display.scale().frequencyToX ((float) frequency));
    int top = 1000;
    for (int x = centre - 2; x <= centre + 2; ++x)
        for (int y = 20; y < 190; ++y)
            if (image.getPixelAt (x, y).getBlue() > lightTextColour.getBlue() / 2 && image.getPixelAt (x, y).getRed() > lightTextColour.getRed() / 2)
                top = std::min (top, y);

    EXPECT_NEAR (top, display.scale().levelToY (-20.0f), 2.0f);
    // −20 dBFS maps to 50 + 123 · 20 / 90 ≈ 77.3, which the found top must match within 2 px.
    EXPECT_NEAR (display.scale().levelToY (-20.0f), 50.0f + 123.0f * 20.0f / 90.0f, 1.0e-3f);
}

TEST_F (DisplayFixture, SilenceLiesOnTheMinus90Line)
{
    // No audio is queued, so the trace should lie on the floor line.
    const auto image = render (display);
    const auto trace = lightTextColour.withAlpha (0.8f);

    // Column x = 1100 lies in band 4's region, away from its marker and the crossover lines.
    int brightest = 0, brightestY = -1;
    // The bluest pixel in the column marks the trace: it must sit at y 173, the −90 dBFS line, and
    // be at least half as blue as the trace colour at 80 % alpha.
    for (int y = 20; y < 190; ++y)
    {
        const auto c = image.getPixelAt (1100, y);
        if (c.getBlue() > brightest)
        {
            brightest = c.getBlue();
            brightestY = y;
        }
    }

    EXPECT_NEAR (brightestY, 173, 1);
    EXPECT_GT (brightest, trace.getBlue() / 2);
}

TEST_F (DisplayFixture, PressesAndDragsMoveTheNearestCrossoverWithinItsLimits)
{
    // No crossover is ever −1 Hz, so this value can flag the entries whose expected frequency is
    // computed from the press.
    constexpr auto pressed = -1.0f; // stands for "the frequency under the press"
    const auto defaults = std::array<float, 3> { 170.0f, 900.0f, 5000.0f };

    struct Case
    {
        const char* what;
        std::array<float, 3> start;
        std::function<int (const CrossoverDisplay&)> pressX; // events carry whole pixels
        std::optional<float> dragTo;
        std::array<float, 3> expected;
    };

    auto lineX = [] (const CrossoverDisplay& d, float f)
    { return d.scale().frequencyToX (f); };

    // Worked limits: 5000 / 1.35 ≈ 3704 and 400 / 1.35 ≈ 296; in the last case the press lands 10
    // px left of 800 Hz, about 760 Hz, but crossover 1 is held to 800 / 1.35 ≈ 593.
    const Case cases[] = {
        { "a press less than 24 px from crossover 1 grabs it", defaults, [&] (auto& d)
          { return (int) std::floor (lineX (d, 170) + 23.9f); },
          {},
          { pressed, 900, 5000 } },
        { "a press 24 px away or more grabs nothing", defaults, [&] (auto& d)
          { return (int) std::ceil (lineX (d, 170) + 24.0f); },
          1000.0f,
          defaults },
        { "a press on crossover 2 and a drag move it", defaults, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 900)); },
          1500.0f,
          { 170, 1500, 5000 } },
        { "crossover 2 stops at 1.35 x crossover 1", defaults, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 900)); },
          100.0f,
          { 170, 250, 5000 } },
        { "crossover 2 stops at crossover 3 / 1.35", defaults, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 900)); },
          20000.0f,
          { 170, 3704, 5000 } },
        { "crossover 1 stops at 50 Hz", defaults, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 170)); },
          20.0f,
          { 50, 900, 5000 } },
        { "crossover 3 stops at 16 kHz", defaults, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 5000)); },
          20000.0f,
          { 170, 900, 16000 } },
        { "crossover 1 stops at crossover 2 / 1.35", { 170, 400, 5000 }, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 170)); },
          5000.0f,
          { 296, 400, 5000 } },
        { "equal distances take the lower crossover", { 800, 800, 5000 }, [&] (auto& d)
          { return juce::roundToInt (lineX (d, 800)) - 10; },
          {},
          { 593, 800, 5000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own harness and display, so crossover values from one case never
        // carry into the next.
        ProcessorHarness fresh;
        CrossoverDisplay d (fresh.processor);
        d.setSize (1236, 205);

        // Crossover parameters are numbered from 1.
        for (int k = 0; k < 3; ++k)
            fresh.set (crossoverParameterID (k + 1), c.start[(size_t) k]);

        const auto x = (float) c.pressX (d);
        d.mouseDown (mouseEventAt (d, { x, 100 }, { x, 100 }));

        // The drag target is rounded to a whole pixel like the press, and the press position is
        // passed as where the drag started.
        if (c.dragTo.has_value())
            d.mouseDrag (mouseEventAt (d, { (float) juce::roundToInt (d.scale().frequencyToX (*c.dragTo)), 100 }, { x, 100 }));

        for (size_t k = 0; k < 3; ++k)
        {
            // When the press alone moves a crossover it lands on the rounded frequency under the
            // pressed pixel; the 1 Hz tolerance covers that rounding.
            const auto expected = c.expected[k] == pressed ? std::round (d.scale().xToFrequency (x)) : c.expected[k];
            EXPECT_NEAR (fresh.get (crossoverParameterID ((int) k + 1)), expected, 1.0f) << "crossover " << k + 1;
        }
    }
}

TEST_F (DisplayFixture, APressBeyondTheAxisIsTestedAtTheAxisEnd)
{
    // On a narrow display a crossover near 50 Hz lies within reach of the axis end.
    display.setSize (236, 205);
    h.set ("xover1", 55.0f);
    // At width 236 the plot is 200 px wide, so 55 Hz lies near x 28: the press at x 2 is over 24
    // px away, but the axis end at x 18 is within 24 px.
    const auto lineX = display.scale().frequencyToX (55.0f);
    ASSERT_GT (lineX - 2.0f, 24.0f);
    ASSERT_LT (lineX - 18.0f, 24.0f);

    // The press is tested as if at x 18, so it grabs crossover 1 and pulls it toward 40 Hz, where
    // its 50 Hz floor stops it.
    press (2.0f);
    EXPECT_EQ (h.get ("xover1"), 50.0f);

    // Far from every line, even at the axis end: nothing moves, and neither do later drags.
    display.setSize (1236, 205);
    // x 1235 is tested at the axis end 1218 (20 kHz), still far from crossover 3 at 5000 Hz, so
    // the press grabs nothing and the drag after it is ignored.
    press (1235.0f);
    drag (600.0f, 1235.0f);
    EXPECT_EQ (h.get ("xover1"), 50.0f);
    EXPECT_EQ (h.get ("xover2"), 900.0f);
    EXPECT_EQ (h.get ("xover3"), 5000.0f);
}

TEST_F (DisplayFixture, EachDragEventIsOneChangeGesture)
{
    // Records the listener calls the processor makes while the display edits a parameter.
    struct GestureCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

        std::vector<int> begins;
        int ends = 0, changes = 0;
    } counter;

    // The listener is removed again before counter goes out of scope.
    h.processor.addListener (&counter);
    const auto x = display.scale().frequencyToX (900.0f);
    press (x);
    drag (x + 40.0f, x);
    drag (x + 80.0f, x);
    h.processor.removeListener (&counter);

    // The press and each of the two drags open and close their own gesture on parameter index 1,
    // the crossover the press at 900 Hz grabbed.
    EXPECT_EQ (counter.begins, (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ (counter.ends, 3);
}

TEST (Editor, LaysOutItsChildrenAtTheDesignSizeAndScaled)
{
    ProcessorHarness h;
    PluginEditor editor (h.processor);
    // The editor opens at its design size of 1280 × 900.
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 900);
    EXPECT_EQ (editor.crossoverDisplay.getBounds(), juce::Rectangle<int> (22, 92, 1236, 205));
    EXPECT_EQ (editor.bandPanels[2]->getBounds(), juce::Rectangle<int> (640, 315, 294, 372));
    EXPECT_EQ (editor.lowMonoButton.getBounds(), juce::Rectangle<int> (1093, 786, 147, 35));
    EXPECT_EQ (editor.globalKnobs[0]->getBounds(), juce::Rectangle<int> (704, 724, 112, 132));
    EXPECT_EQ (editor.creditsButton.getBounds(), juce::Rectangle<int> (368, 795, 180, 34));

    // At half the design size every child's bounds halve, rounded: a height of 205 / 2 = 102.5
    // becomes 102.
    editor.setSize (640, 450);
    EXPECT_EQ (editor.syncButton.getBounds(), juce::Rectangle<int> (546, 371, 74, 18));
    EXPECT_EQ (editor.bandPanels[1]->getBounds(), juce::Rectangle<int> (166, 158, 147, 186));
    EXPECT_EQ (editor.bandPanels[3]->getBounds(), juce::Rectangle<int> (474, 158, 147, 186));
    EXPECT_EQ (editor.crossoverDisplay.getBounds(), juce::Rectangle<int> (11, 46, 618, 102));
}

TEST (Editor, TheDisplaySaysSoWhileNoAudioDeviceRuns)
{
    ProcessorHarness h;
    // A fixed 100 % zoom keeps the display at its design size.
    PluginEditor editor (h.processor, Artwork::embedded(), ZoomMemory::fixed (100));
    auto& display = editor.crossoverDisplay;

    // Pale text pixels in the middle of the plot, where the notice goes.
    auto noticePixels = [&display]
    {
        // Counts pixels within colour distance 30 of the light text colour in a 500 × 30 box
        // around the plot centre.
        const auto image = render (display);
        const auto centre = display.scale().plot().getCentre().roundToInt();
        int n = 0;
        for (int y = centre.y - 15; y < centre.y + 15; ++y)
            for (int x = centre.x - 250; x < centre.x + 250; ++x)
                n += colourDistance (image.getPixelAt (x, y), lightTextColour) < 30 ? 1 : 0;
        return n;
    };

    editor.timerCallback();
    EXPECT_EQ (display.notice(), "") << "in a host there is no device of ours to miss";
    const auto without = noticePixels();

    bool running = false;
    // Installing the check sets the notice at once, without a tick; the check is read again on
    // later editor ticks.
    editor.setAudioRunningCheck ([&running]
                                 { return running; });
    EXPECT_EQ (display.notice(), "No audio device: choose one in Options > Audio/MIDI Settings");
    // The notice adds more than 200 pale pixels to the box.
    EXPECT_GT (noticePixels(), without + 200);

    running = true;
    editor.timerCallback();
    EXPECT_EQ (display.notice(), "");
    // Once the device runs, the box holds exactly as many pale pixels as before the notice.
    EXPECT_EQ (noticePixels(), without);
}

TEST (Editor, PaintsOnTheFlatFillWhenTheBackgroundDoesNotDecode)
{
    ProcessorHarness h;
    // The background and knob pictures both get the undecodable bytes.
    const Artwork broken { { notAPicture, sizeof (notAPicture) }, { notAPicture, sizeof (notAPicture) } };
    PluginEditor plain (h.processor, broken);
    // The default artwork decodes, giving a textured editor to compare against.
    PluginEditor textured (h.processor);

    EXPECT_FALSE (plain.backgroundImage.isValid());
    EXPECT_TRUE (textured.backgroundImage.isValid());
    EXPECT_FALSE (plain.lookAndFeel.hasKnobImage());

    // (700, 305) lies between the display and the band panels: the bare plate.
    const auto plainImage = render (plain);
    // Without a background picture the bare plate colour is painted exactly here; the texture
    // changes this pixel.
    EXPECT_EQ (plainImage.getPixelAt (700, 305), plateColour);
    EXPECT_NE (render (textured).getPixelAt (700, 305), plateColour);

    // The header and footer are still there: engraved "Ostra", the footer plate, a screw.
    EXPECT_LT (plainImage.getPixelAt (1000, 860).getPerceivedBrightness(), 0.15f);
    EXPECT_LE (colourDistance (plainImage.getPixelAt (10, 10), juce::Colour (0xff161a18)), 2);
}

TEST (Editor, ANewEditorShowsTheCurrentValues)
{
    ProcessorHarness h;
    {
        // The controls write through synchronous notifications, so the values reach the processor
        // before this editor is destroyed at the closing brace.
        PluginEditor first (h.processor);
        first.bandPanels[1]->knobs[1]->slider.setValue (12.5, juce::sendNotificationSync);
        first.syncButton.setToggleState (false, juce::sendNotificationSync);
    }

    // Parameters changed while no editor exists must still show in the next one.
    h.set ("b3Solo", 1.0f);
    h.set ("output", -3.0f);

    PluginEditor second (h.processor);
    // The second editor takes every control's value from the processor when it is built.
    EXPECT_DOUBLE_EQ (second.bandPanels[1]->knobs[1]->slider.getValue(), 12.5);
    EXPECT_FALSE (second.syncButton.getToggleState());
    EXPECT_TRUE (second.bandPanels[2]->soloButton.getToggleState());
    EXPECT_NEAR (second.globalKnobs[1]->slider.getValue(), -3.0, 1.0e-6);
    EXPECT_EQ (h.get ("sync"), 0.0f);
    EXPECT_EQ (h.get ("lowMono"), 1.0f); // toggling SYNC touched nothing else
}

TEST (Editor, CreditsHaveTenLines)
{
    juce::StringArray lines;
    lines.addLines (PluginEditor::creditsText());
    // ASSERT stops the test here, so the indexed checks below only run on a ten-line text.
    ASSERT_EQ (lines.size(), 10);
    EXPECT_EQ (lines[0], "Ostra Tolvane v" OSTRA_VERSION_STRING);
    EXPECT_EQ (lines[1], "A Halden plugin product");
    EXPECT_EQ (lines[2], "");
    EXPECT_TRUE (lines[3].startsWith ("Created by "));
    EXPECT_TRUE (lines[4].startsWith ("Artist: "));
    EXPECT_EQ (lines[5], "Halden Studio");
    EXPECT_EQ (lines[6], "6 September 2026");
    EXPECT_TRUE (lines[9].startsWith ("https://"));
    EXPECT_FALSE (PluginEditor::creditsText().endsWithChar ('\n'));
}

TEST (Editor, ProcessorCreatesItsEditor)
{
    ProcessorHarness h;
    // The editor returned is owned here by the unique_ptr.
    std::unique_ptr<juce::AudioProcessorEditor> editor (h.processor.createEditorIfNeeded());
    // The cast checks that the processor builds this plugin's own editor type.
    ASSERT_NE (dynamic_cast<PluginEditor*> (editor.get()), nullptr);
    // The processor is told the editor is going before the unique_ptr deletes it at the end of the
    // scope.
    h.processor.editorBeingDeleted (editor.get());
}
} // namespace ostra::test

namespace ostra::test
{
TEST (EditorFrames, DrawingFromTheLayerGivesThePixelsOfDrawingAfresh)
{
    // The display keeps what does not move in a layer; every frame drawn from it must equal the
    // frame drawn afresh, whatever the size, the crossovers (crossed and crowded too), the band
    // levels and positions (markers near labels and neighbours too) and the spectrum.
    std::mt19937 rng (17);
    // With a fixed seed every run draws the same settings.
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    int fromLayer = 0, frames = 0;

    struct Case
    {
        int zoom;
        juce::Point<int> size; // one a host imposes, or none
    };

    // Three sizes a host imposes at 100 %, and two other zooms at their own sizes; a size at the
    // origin means none is imposed.
    for (const auto& c : { Case { 100, { 1280, 900 } }, Case { 100, { 640, 450 } }, Case { 100, { 1000, 720 } }, Case { 150, {} }, Case { 75, {} } })
    {
        ProcessorHarness h;
        PluginEditor editor (h.processor, Artwork::embedded(), ZoomMemory::fixed (c.zoom));

        if (! c.size.isOrigin())
            editor.setSize (c.size.x, c.size.y);

        const auto size = juce::Point<int> (editor.getWidth(), editor.getHeight());
        auto& display = editor.crossoverDisplay;
        // Only the display's area, in editor coordinates, is compared, because nothing else is
        // painted into these images.
        const auto area = editor.getLocalArea (&display, display.getLocalBounds());

        for (int round = 0; round < 12; ++round)
        {
            SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y) + " at " + juce::String (c.zoom) + " %, round " + juce::String (round));
            h.set ("xover1", 50.0f + 750.0f * unit (rng));
            // Every third round puts crossover 2 just 5 Hz above crossover 1, crowding the lines
            // and labels.
            h.set ("xover2", round % 3 == 0 ? h.get ("xover1") + 5.0f : 250.0f + 4750.0f * unit (rng));
            h.set ("xover3", 1200.0f + 14800.0f * unit (rng));

            auto audio = makeNoise (2048 + (int) (4096.0f * unit (rng)), unit (rng));
            h.process (audio);
            // Even rounds drive the fourth band's level to 1.0, odd rounds to 0.
            h.processor.liveFeed.publishLevels ({ unit (rng), unit (rng), 0.5, round % 2 == 0 ? 1.0 : 0.0 }, 1);
            h.processor.liveFeed.publishPositions ({ 2.0f * unit (rng) - 1.0f, 1.0f, -1.0f, 2.0f * unit (rng) - 1.0f });
            display.timerCallback();

            juce::Image layered (juce::Image::ARGB, size.x, size.y, true), afresh (juce::Image::ARGB, size.x, size.y, true);
            // framesFromLayer counts the paints that used the cached layer, so the difference
            // shows whether this round's paint did.
            const auto before = display.framesFromLayer();

            for (auto* image : { &layered, &afresh })
            {
                // As the editor paints its child.
                juce::Graphics g (*image);
                // The transform, origin and clip reproduce how the editor paints its child, so
                // scaled sizes are drawn as they are in use.
                g.addTransform (display.getTransform());
                g.setOrigin (display.getPosition());
                g.reduceClipRegion (display.getLocalBounds());

                if (image == &layered)
                    display.paint (g);
                else
                    display.paintWithoutLayer (g);
            }

            fromLayer += display.framesFromLayer() - before;
            ++frames;
            int differing = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    differing += layered.getPixelAt (x, y) != afresh.getPixelAt (x, y) ? 1 : 0;

            // ASSERT stops at the first round that differs, which SCOPED_TRACE names.
            ASSERT_EQ (differing, 0);
        }
    }

    // Both ways were compared (these settings crowd the markers on purpose)...
    EXPECT_GT (fromLayer, 0);
    // Some frames must come from the layer and some not, so both paths have been checked.
    EXPECT_LT (fromLayer, frames);

    // ...and in ordinary use the frames come from the layer.
    ProcessorHarness h;
    PluginEditor editor (h.processor);
    auto audio = makeNoise (48000);
    h.process (audio);
    editor.crossoverDisplay.timerCallback();
    const auto before = editor.crossoverDisplay.framesFromLayer();
    render (editor);
    // One full editor render uses the layer exactly once.
    EXPECT_EQ (editor.crossoverDisplay.framesFromLayer(), before + 1);
}
} // namespace ostra::test

namespace ostra::test
{
namespace
{
    /** The editor drawn into image over the given areas only (all of it when empty), as a window's
        repaint of those areas draws it. */
    void paintEditor (PluginEditor& editor, juce::Image& image, const juce::RectangleList<int>& areas = {})
    {
        juce::Graphics g (image);

        // An empty list leaves the clip covering the whole image.
        if (! areas.isEmpty())
            g.reduceClipRegion (areas);

        // Paints the editor and all its children as a window does; true ignores the editor's own
        // alpha level.
        editor.paintEntireComponent (g, true);
    }

    // Counts the pixels that differ between two images; b must be at least as large as a.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        // Read-only bitmap access, used for the whole-editor comparisons.
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;

        return count;
    }
} // namespace

TEST (EditorFrames, EachTickInvalidatesExactlyWhatIsDrawnDifferently)
{
    // A window that repaints only what each tick invalidates must show, after every tick, the
    // very frame of the editor drawn whole: with nothing running, silence with the markers
    // moving (a sub-pixel step among them), noise, crossovers dragged and crossed, and the trace
    // sinking after the audio stops, until it lies flat and nothing is invalidated any more.
    for (const auto percent : { 100, 75, 150 })
    {
        ProcessorHarness h;
        PluginEditor editor (h.processor, Artwork::embedded(), ZoomMemory::fixed (percent));
        auto& display = editor.crossoverDisplay;
        // An RGB image has no alpha, so, like a window, it keeps every pixel painted into it until
        // that pixel is painted again.
        juce::Image screen (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        // Only the first paint is whole; later ones cover just what advance reports.
        paintEditor (editor, screen);

        // A fixed seed repeats the same marker and crossover moves on every run.
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        // Areas that change while the markers move must end above this line: the floor's y less
        // the 7 px the trace stroke can reach.
        const auto flatTrace = display.scale().levelToY (DisplayScale::floorDecibels) - 7.0f; // its stroke's reach
        int stillTicks = 0, ticksWithChanges = 0, tick = 0;

        for (; tick < 150 && stillTicks < 7; ++tick)
        {
            SCOPED_TRACE (juce::String (percent) + " %, tick " + juce::String (tick));

            if (tick >= 4 && tick < 10) // silence running: the markers move, one by less than a pixel
                h.processor.liveFeed.publishPositions ({ 0.1f * (float) tick, 0.001f * (float) tick, -0.3f * unit (rng), 0.0f });

            if (tick >= 10 && tick < 18)
            {
                auto audio = makeNoise (1600, 0.3f + 0.5f * unit (rng), (unsigned) tick);
                h.process (audio);
            }

            if (tick >= 14 && tick < 18)
                h.set ("xover2", tick == 16 ? 120.0f : 300.0f + 4000.0f * unit (rng)); // once below crossover 1

            // advance returns, in display coordinates, the areas drawn differently after this
            // tick.
            const auto changed = display.advance();

            if (tick < 4)
            {
                EXPECT_TRUE (changed.isEmpty()); // nothing running
            }

            if (tick >= 4 && tick < 10)
            {
                // Only the markers, old and new places: small, clear of the flat trace.
                int pixels = 0;

                for (const auto& area : changed)
                {
                    EXPECT_TRUE (area.getHeight() <= 12 && (float) area.getBottom() < flatTrace) << area.toString();
                    pixels += area.getWidth() * area.getHeight();
                }

                // Four markers, each in its old and its new place, at most 11 × 11 px each: 4 · 2
                // · 121 = 968 pixels.
                EXPECT_LE (pixels, 4 * 2 * 11 * 11);
            }

            // Once the audio has stopped the trace sinks, and then nothing changes.
            stillTicks = tick >= 18 && changed.isEmpty() ? stillTicks + 1 : 0;
            // stillTicks restarts on any change, so the loop ends after seven empty ticks in a row
            // from tick 18 on, or at tick 150.
            ticksWithChanges += changed.isEmpty() ? 0 : 1;

            juce::RectangleList<int> onEditor;
            // The areas are mapped into editor coordinates before the editor repaints them.
            for (const auto& area : changed)
                onEditor.add (editor.getLocalArea (&display, area));

            paintEditor (editor, screen, onEditor);

            // Every tick while things change, then every eighth while the trace sinks.
            if (tick < 24 || tick % 8 == 0 || stillTicks == 7)
            {
                // A whole fresh paint is the reference that the partly repainted screen must
                // match.
                juce::Image whole (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
                paintEditor (editor, whole);
                ASSERT_EQ (differingPixels (screen, whole), 0);
            }
        }

        // Reaching tick 150 without seven still ticks means the display never stopped
        // invalidating.
        EXPECT_EQ (stillTicks, 7) << "still invalidating at tick " << tick;
        EXPECT_GT (ticksWithChanges, 20);
    }
}
} // namespace ostra::test
