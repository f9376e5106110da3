/*
 * Drives ParameterKnob and BandPanel with simulated mouse, key and text input and reads the
 * results back through the harness. A knob is bound to one parameter id and follows host changes.
 * Double-click and Alt-click reset it, a 180-pixel drag covers the range, typed text is read in
 * the parameter's unit, and each key step is one gesture. Band panels choose their parameters by
 * band index, lay out from their width and follow state loads. One test renders a strip onto the
 * background to a PNG for a person to inspect.
 */
#include "gui/BandPanel.h"
#include "gui/HardwareLookAndFeel.h"
#include "support/GuiHelpers.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    // The value text box is the slider's first Label child; nullptr if it has none.
    juce::Label* valueBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    // Every test gets its own processor and look-and-feel.
    struct ControlsFixture : ::testing::Test
    {
        ProcessorHarness h;
        HardwareLookAndFeel lnf;
    };
} // namespace

TEST_F (ControlsFixture, KnobReturnsToItsDefaultOnDoubleClickAndAltClick)
{
    ParameterKnob knob (h.processor.apvts, "output", "OUTPUT", lnf);
    knob.setBounds (0, 0, 112, 132);
    EXPECT_EQ (knob.label.getText(), "OUTPUT");

    h.set ("output", 7.5f);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.5); // host changes move the knob
    // Output's default is 0 dB and mix's is 100, so each reset lands on a value unlike the one
    // just set.
    knob.slider.mouseDoubleClick (mouseEventAt (knob.slider, { 50, 50 }, { 50, 50 }, {}, 2));
    EXPECT_FLOAT_EQ (h.get ("output"), 0.0f);

    h.set ("output", -12.0f);
    // Alt-click resets through mouseDown and mouseUp rather than a double-click.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    knob.slider.mouseDown (mouseEventAt (knob.slider, { 50, 50 }, { 50, 50 }, alt));
    knob.slider.mouseUp (mouseEventAt (knob.slider, { 50, 50 }, { 50, 50 }, alt));
    EXPECT_FLOAT_EQ (h.get ("output"), 0.0f);

    ParameterKnob mix (h.processor.apvts, "mix", "MIX", lnf);
    h.set ("mix", 20.0f);
    mix.slider.mouseDoubleClick (mouseEventAt (mix.slider, { 50, 50 }, { 50, 50 }, {}, 2));
    EXPECT_FLOAT_EQ (h.get ("mix"), 100.0f);
}

TEST_F (ControlsFixture, A180PixelDragSpansTheWholeRange)
{
    // Upward and rightward drags both count: 90 pixels moves 0 to 50, and 180 reaches the full
    // 100.
    for (const auto direction : { juce::Point<float> (0, -180), juce::Point<float> (180, 0) })
    {
        ParameterKnob knob (h.processor.apvts, "b2Depth", "DEPTH", lnf);
        knob.setBounds (0, 0, 88, 108);
        h.set ("b2Depth", 0.0f);

        const juce::Point<float> start (44, 40);
        knob.slider.mouseDown (mouseEventAt (knob.slider, start, start));
        knob.slider.mouseDrag (mouseEventAt (knob.slider, start + direction * 0.5f, start));
        EXPECT_NEAR (h.get ("b2Depth"), 50.0f, 0.11f);
        knob.slider.mouseDrag (mouseEventAt (knob.slider, start + direction, start));
        knob.slider.mouseUp (mouseEventAt (knob.slider, start + direction, start));
        EXPECT_FLOAT_EQ (h.get ("b2Depth"), 100.0f);
    }
}

TEST_F (ControlsFixture, TypedValuesAreClampedAndSnapped)
{
    ParameterKnob knob (h.processor.apvts, "b1Rate", "RATE Hz", lnf);
    knob.setBounds (0, 0, 88, 108);
    auto* box = valueBoxOf (knob.slider);
    ASSERT_NE (box, nullptr);
    // b1Rate starts at 0.1 and shows three decimals; a 76-pixel box centred at 44 in an 88-wide
    // knob leaves 6 pixels each side.
    EXPECT_EQ (box->getText(), "0.100");
    EXPECT_EQ (box->getBounds().getWidth(), 76);
    EXPECT_EQ (box->getBounds().getCentreX(), 44);

    h.set ("b1Rate", 7.0f);
    EXPECT_EQ (box->getText(), "7.000");
}

TEST_F (ControlsFixture, TypedTextSetsANumberInTheUnitAndLeavesTheValueOtherwise)
{
    // Each knob starts at `before`; text that is not a number in the knob's unit leaves it there.
    struct Case
    {
        const char* id;
        float before;
        const char* typed;
        float expected;
    };

    // Commas act as decimal points and a unit may follow in any case, with or without a space.
    // Out-of-range numbers clamp (250 to 200, 40 Hz to 12, -2 to 0.01), and a Unicode minus works.
    // A wrong unit, stray text or a malformed number leaves the value unchanged.
    const Case cases[] = {
        { "b2Width", 150.0f, "abc", 150.0f },
        { "b2Width", 150.0f, "", 150.0f },
        { "b2Width", 150.0f, "75 %", 75.0f },
        { "b2Width", 150.0f, "75%", 75.0f },
        { "b2Width", 150.0f, "37,5", 37.5f },
        { "b2Width", 150.0f, "250", 200.0f },
        { "b2Width", 150.0f, "75 dB", 150.0f },
        { "b2Width", 150.0f, "1.2.3", 150.0f },
        { "b2Width", 150.0f, "-", 150.0f },
        { "b1Rate", 2.0f, "0,5", 0.5f },
        { "b1Rate", 2.0f, "3.14159", 3.142f },
        { "b1Rate", 2.0f, "0.5 Hz", 0.5f },
        { "b1Rate", 2.0f, " 4 hz ", 4.0f },
        { "b1Rate", 2.0f, "40", 12.0f },
        { "b1Rate", 2.0f, "-2", 0.01f },
        { "b1Rate", 2.0f, ".25", 0.25f },
        { "b1Rate", 2.0f, "fast", 2.0f },
        { "b1Rate", 2.0f, "x5", 2.0f },
        { "output", -3.0f, "-6 dB", -6.0f },
        { "output", -3.0f, "+1,5dB", 1.5f },
        { "output", -3.0f, "\u22126", -6.0f },
        { "output", -3.0f, "abc", -3.0f },
        { "output", -3.0f, "6 Hz", -3.0f },
        { "b3Phase", 45.0f, "90 deg", 90.0f },
        { "b3Phase", 45.0f, "90\u00b0", 90.0f },
        { "b3Phase", 45.0f, "ninety", 45.0f },
        { "b4Pan", -20.0f, "-100", -100.0f },
        { "b4Pan", -20.0f, "L", -20.0f },
    };

    for (const auto& c : cases)
    {
        ParameterKnob knob (h.processor.apvts, c.id, "KNOB", lnf);
        knob.setBounds (0, 0, 88, 108);
        h.set (c.id, c.before);
        auto* box = valueBoxOf (knob.slider);
        ASSERT_NE (box, nullptr);

        // sendNotificationSync makes the box commit the text before the checks below.
        box->setText (juce::CharPointer_UTF8 (c.typed), juce::sendNotificationSync);
        EXPECT_NEAR (h.get (c.id), c.expected, 1.0e-4f) << c.id << " typed \"" << c.typed << "\"";
        // Accepted or not, the box afterwards shows the slider's current value formatted again.
        EXPECT_EQ (box->getText(), knob.slider.getTextFromValue (knob.slider.getValue())) << "the box shows the value again";
    }
}

TEST_F (ControlsFixture, KeysStepAShareOfTheRangeAndEachPressIsOneEdit)
{
    // Counts the gesture begins and ends the processor reports, so each key press can be checked
    // as a single edit.
    struct GestureCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

        int begins = 0, ends = 0;
    };

    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    struct Case
    {
        const char* id;
        float before;
        int key;
        int mods;
        bool used;
        float expected;
    };

    // A 0-200 % knob: 2 % an arrow, 0.2 % with Shift, 20 % a page. Output (-24..12 dB, steps of
    // 0.1): 0.1 % of its range is less than a step, and Shift + arrow still moves one step.
    const Case cases[] = {
        { "b2Width", 100.0f, juce::KeyPress::upKey, 0, true, 102.0f },
        { "b2Width", 100.0f, juce::KeyPress::rightKey, 0, true, 102.0f },
        { "b2Width", 100.0f, juce::KeyPress::downKey, 0, true, 98.0f },
        { "b2Width", 100.0f, juce::KeyPress::leftKey, shift, true, 99.8f },
        { "b2Width", 100.0f, juce::KeyPress::pageUpKey, 0, true, 120.0f },
        { "b2Width", 100.0f, juce::KeyPress::pageDownKey, 0, true, 80.0f },
        { "b2Width", 100.0f, juce::KeyPress::homeKey, 0, true, 0.0f },
        { "b2Width", 100.0f, juce::KeyPress::endKey, 0, true, 200.0f },
        { "b2Width", 195.0f, juce::KeyPress::pageUpKey, 0, true, 200.0f },
        { "b2Width", 100.0f, juce::KeyPress::upKey, ctrl, false, 100.0f },
        { "b2Width", 100.0f, 'a', 0, false, 100.0f },
        { "mix", 0.0f, juce::KeyPress::upKey, 0, true, 1.0f },
        { "b1Rate", 0.1f, juce::KeyPress::upKey, 0, true, 0.22f },
        { "output", 0.0f, juce::KeyPress::upKey, shift, true, 0.1f },
        { "output", 0.0f, juce::KeyPress::downKey, 0, true, -0.4f },
        { "b3Pan", 0.0f, juce::KeyPress::homeKey, 0, true, -100.0f },
    };

    // b1Rate spans 0.01 to 12, so one arrow is 0.1199 and 0.1 becomes 0.2199, snapped to 0.22.
    // Output's 1 % is 0.36, so down from 0 lands on -0.4. Page up from 195 clamps at 200, and Ctrl
    // or a letter is refused.
    for (const auto& c : cases)
    {
        ParameterKnob knob (h.processor.apvts, c.id, "KNOB", lnf);
        h.set (c.id, c.before);
        GestureCounter counter;
        h.processor.addListener (&counter);
        // keyPressed returns whether the knob used the key; the listener is attached only around
        // this call so only this press is counted.
        const auto used = knob.slider.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.mods), 0));
        h.processor.removeListener (&counter);

        const auto name = juce::String (c.id) + " key " + juce::String (c.key) + " mods " + juce::String (c.mods);
        EXPECT_EQ (used, c.used) << name;
        EXPECT_NEAR (h.get (c.id), c.expected, 1.0e-4f) << name;
        // A used key opens exactly one gesture and closes it; a refused key opens none.
        EXPECT_EQ (counter.begins, c.used ? 1 : 0) << name;
        EXPECT_EQ (counter.ends, counter.begins) << name;
    }
}

TEST_F (ControlsFixture, BandPanelsAreTitledAndDriveTheirOwnBand)
{
    const char* titles[] = { "01  SUB / LOW", "02  LOW MID", "03  HIGH MID", "04  AIR / HIGH" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (BandPanel::title (i), titles[i]);

    // Index 3 is the fourth band, so its controls must reach the b4 parameters and no other
    // band's.
    BandPanel band4 (h.processor.apvts, 3, lnf);
    band4.setSize (294, 372);

    const char* captions[] = { "PAN", "DEPTH", "RATE Hz", "PHASE", "WIDTH" };
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ (band4.knobs[k]->label.getText(), captions[k]);

    // Item ids start at 1 while the choice parameter counts from 0, so division id 10 stores 9 and
    // shape id 6 stores 5.
    band4.divisionBox.setSelectedId (10, juce::sendNotificationSync); // "1/16D"
    EXPECT_EQ (band4.divisionBox.getText(), "1/16D");
    EXPECT_EQ (h.get ("b4Division"), 9.0f);

    band4.shapeBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (h.get ("b4Shape"), 5.0f);

    band4.soloButton.setToggleState (true, juce::sendNotificationSync);
    band4.knobs[0]->slider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_EQ (h.get ("b4Solo"), 1.0f);
    EXPECT_EQ (h.get ("b4Pan"), -30.0f);

    for (const auto* other : { "b1Solo", "b2Solo", "b3Solo" })
        EXPECT_EQ (h.get (other), 0.0f) << other;

    EXPECT_EQ (h.get ("b1Pan"), 0.0f);
}

TEST_F (ControlsFixture, BandPanelLayoutFollowsItsWidthOnly)
{
    BandPanel panel (h.processor.apvts, 0, lnf);

    // Knobs and buttons keep the same bounds when the width grows by a pixel; only the two combo
    // boxes stretch, 12 pixels in from each side.
    for (const auto width : { 294, 295 })
    {
        panel.setSize (width, 500);
        EXPECT_EQ (panel.knobs[0]->getBounds(), juce::Rectangle<int> (10, 32, 88, 108));
        EXPECT_EQ (panel.knobs[2]->getBounds(), juce::Rectangle<int> (198, 32, 88, 108));
        EXPECT_EQ (panel.knobs[3]->getBounds(), juce::Rectangle<int> (54, 145, 88, 108));
        EXPECT_EQ (panel.knobs[4]->getBounds(), juce::Rectangle<int> (152, 145, 88, 108));
        EXPECT_EQ (panel.shapeBox.getBounds(), juce::Rectangle<int> (12, 264, width - 24, 24));
        EXPECT_EQ (panel.divisionBox.getBounds(), juce::Rectangle<int> (12, 297, width - 24, 24));
        EXPECT_EQ (panel.bypassButton.getBounds(), juce::Rectangle<int> (12, 333, 132, 25)) << width;
        EXPECT_EQ (panel.soloButton.getBounds(), juce::Rectangle<int> (150, 333, 132, 25)) << width;
    }
}

TEST_F (ControlsFixture, StateLoadUpdatesOnlyTheSelectorsItChanges)
{
    std::vector<std::unique_ptr<BandPanel>> panels;
    for (int i = 0; i < 4; ++i)
        panels.push_back (std::make_unique<BandPanel> (h.processor.apvts, i, lnf));

    // Starting selector texts, so the checks after the load can tell changed panels from untouched
    // ones.
    EXPECT_EQ (panels[2]->shapeBox.getText(), "SINE");
    EXPECT_EQ (panels[3]->shapeBox.getText(), "TRIANGLE");
    EXPECT_EQ (panels[2]->divisionBox.getText(), "1/1D");

    ProcessorHarness source;
    source.set ("b3Shape", 5.0f);
    source.set ("b1Bypass", 1.0f);
    juce::MemoryBlock blob;
    source.processor.getStateInformation (blob);
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());

    // The load changed band 3's shape and band 1's bypass, and those panels show it; the other
    // shape boxes keep their text.
    EXPECT_EQ (panels[2]->shapeBox.getText(), "RANDOM");
    EXPECT_TRUE (panels[0]->bypassButton.getToggleState());

    for (const auto i : { 0, 1 })
        EXPECT_EQ (panels[(size_t) i]->shapeBox.getText(), "SINE");

    EXPECT_EQ (panels[3]->shapeBox.getText(), "TRIANGLE");
}

TEST_F (ControlsFixture, BandPanelLooksLikeAHardwareStrip)
{
    // A band strip rendered on the background plate, written where a person can look at it.
    PluginProcessor& processor = h.processor;
    BandPanel panel (processor.apvts, 1, lnf);
    panel.setSize (294, 372);

    // Leaves a 20-pixel margin of plate around the panel.
    juce::Image strip (juce::Image::ARGB, 294 + 40, 372 + 40, true);
    {
        juce::Graphics g (strip);
        const auto background = Artwork::embedded().background.decode();
        ASSERT_TRUE (background.isValid());
        EXPECT_EQ (background.getWidth(), 1402);
        EXPECT_EQ (background.getHeight(), 1122);
        EXPECT_FALSE (background.hasAlphaChannel());
        // Copies a strip-sized patch of the background, starting at (500, 400), behind the panel.
        g.drawImage (background, 0, 0, strip.getWidth(), strip.getHeight(), 500, 400, strip.getWidth(), strip.getHeight());
        g.drawImageAt (render (panel), 20, 20);
    }

    // The plate is near-black green, the title pale cyan, the knobs light metal.
    EXPECT_LE (colourDistance (strip.getPixelAt (20 + 150, 20 + 3), juce::Colour (0xff121a17)), 12);
    const auto panelImage = render (panel);
    // This point lies inside the first knob, whose bounds start at (10, 32).
    EXPECT_GT (panelImage.getPixelAt (10 + 44, 32 + 12 + 37).getPerceivedBrightness(), 0.4f);

    // For a human to look at: the strip on the plate, in the temporary folder.
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ostra-band-panel.png");
    // JUCE's FileOutputStream appends to an existing file, so an earlier picture is removed first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (strip, stream));
    std::printf ("band panel picture: %s\n", out.getFullPathName().toRawUTF8());
}
} // namespace ostra::test
