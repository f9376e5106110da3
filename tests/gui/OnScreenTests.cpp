#include "gui/Palette.h"
#include "gui/PluginEditor.h"
#include "support/GuiHelpers.h"
#include "support/ProcessorHarness.h"
#include "support/XColormaps.h"

#include <gtest/gtest.h>

// What needs the editor in a window of its own: the keyboard focus and the accessibility
// handlers exist only there. These run on a virtual X display (xvfb-run, see cmake/Tests.cmake).

namespace ostra::test
{
namespace
{
    struct OnScreen : ::testing::Test
    {
        ProcessorHarness h;
        std::unique_ptr<PluginEditor> editor;

        void SetUp() override
        {
            editor = std::make_unique<PluginEditor> (h.processor, Artwork::embedded(), ZoomMemory::fixed (100));
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_NE (editor->getPeer(), nullptr) << "no X display";
        }

        std::vector<juce::Component*> tabOrder() { return editor->createKeyboardFocusTraverser()->getAllComponents (editor.get()); }

        void press (int key, int mods = 0) { editor->getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys (mods), 0)); }

        /** Pixels near the accent colour in a control's own drawing. */
        static int accentPixels (juce::Component& c)
        {
            const auto image = render (c);
            int n = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    n += colourDistance (image.getPixelAt (x, y), accentColour) < 40 ? 1 : 0;
            return n;
        }
    };
} // namespace

TEST_F (OnScreen, TabVisitsEveryControlInReadingOrderAndEachSaysItsName)
{
    juce::StringArray expected;
    for (int n = 1; n <= 4; ++n)
        for (const auto* name : { "Pan Center", "Pan Depth", "Rate", "Phase", "Width", "LFO Shape", "Sync Division", "Bypass", "Solo" })
            expected.add ("Band " + juce::String (n) + " " + name);
    expected.addArray ({ "Credits", "Mix", "Output", "Tempo Sync", "Low Band Mono Lock" });

    juce::StringArray visited;
    for (auto* control : tabOrder())
    {
        auto* handler = control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        visited.add (handler->getTitle());
        EXPECT_FALSE (control->getMouseClickGrabsKeyboardFocus()) << handler->getTitle() << " (" << typeid (*control).name() << "): a click would leave the focus mark behind";
    }

    EXPECT_EQ (visited.joinIntoString (", "), expected.joinIntoString (", "));

    // Besides the name: a selector's item, a switch's state.
    auto* shape = editor->bandPanels[1]->shapeBox.getAccessibilityHandler();
    ASSERT_NE (shape->getValueInterface(), nullptr);
    EXPECT_EQ (shape->getValueInterface()->getCurrentValueAsString(), "SINE");
    EXPECT_TRUE (editor->syncButton.getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_FALSE (editor->bandPanels[0]->bypassButton.getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_TRUE (editor->bandPanels[0]->bypassButton.getAccessibilityHandler()->getCurrentState().isCheckable());
}

TEST_F (OnScreen, KnobsTellTheirValueWithItsUnitAndTakeValuesAsTyped)
{
    struct Case
    {
        ParameterKnob& knob;
        const char* id;
        float value;
        const char* text;
        double step;
    };

    auto& band = editor->bandPanels;
    const Case cases[] = {
        { *band[1]->knobs[4], "b2Width", 150.0f, "150.0 %", 2.0 },
        { *band[0]->knobs[2], "b1Rate", 0.5f, "0.500 Hz", 0.1199 },
        { *band[3]->knobs[3], "b4Phase", 90.0f, "90.0 deg", 3.6 },
        { *band[2]->knobs[0], "b3Pan", -30.0f, "-30.0 %", 2.0 },
        { *editor->globalKnobs[1], "output", -6.0f, "-6.0 dB", 0.36 },
    };

    for (const auto& c : cases)
    {
        h.set (c.id, c.value);
        auto* handler = c.knob.slider.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.id;
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << c.id;

        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << c.id;
        EXPECT_EQ (value->getCurrentValueAsString(), c.text);
        EXPECT_NEAR (value->getRange().getInterval(), c.step, 1.0e-9) << c.id;
        EXPECT_EQ (c.knob.label.getAccessibilityHandler(), nullptr) << "the caption repeats part of the name";

        value->setValueAsString ("nonsense");
        EXPECT_NEAR (h.get (c.id), c.value, 1.0e-4f) << c.id;
        value->setValueAsString ("0,5");
        EXPECT_NEAR (h.get (c.id), 0.5f, 1.0e-4f) << c.id;
    }
}

TEST_F (OnScreen, TabFromNowhereFocusesAControlThatIsMarkedAndTakesKeys)
{
    auto& pan = editor->bandPanels[0]->knobs[0]->slider;
    auto& lowMono = editor->lowMonoButton;
    const auto panUnmarked = accentPixels (pan), lowMonoUnmarked = accentPixels (lowMono);

    ASSERT_TRUE (editor->handleWindowKey (juce::KeyPress (juce::KeyPress::tabKey)));
    ASSERT_TRUE (pan.hasKeyboardFocus (false));
    EXPECT_GT (accentPixels (pan), panUnmarked + 100) << "the focused knob has a ring";

    // From the focused knob the window's keys go to it, then Tab moves on.
    press (juce::KeyPress::pageUpKey);
    EXPECT_FLOAT_EQ (h.get ("b1Pan"), 20.0f);
    const auto panMarked = accentPixels (pan);
    press (juce::KeyPress::tabKey);
    EXPECT_TRUE (editor->bandPanels[0]->knobs[1]->slider.hasKeyboardFocus (false));
    EXPECT_GT (panMarked, accentPixels (pan) + 100) << "the ring goes with the focus";

    // Return opens the focused knob's value box for typing.
    auto& depth = editor->bandPanels[0]->knobs[1]->slider;
    press (juce::KeyPress::returnKey);
    auto* box = dynamic_cast<juce::Label*> (depth.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isBeingEdited());
    box->hideEditor (true);

    // Shift + Tab from nowhere: the last control.
    juce::Component::unfocusAllComponents();
    ASSERT_TRUE (editor->handleWindowKey (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (lowMono.hasKeyboardFocus (false));
    EXPECT_LT (accentPixels (lowMono), lowMonoUnmarked - 100) << "the lit switch has a dark outline";
    h.set ("lowMono", 0.0f);
    EXPECT_GT (accentPixels (lowMono), 100) << "the unlit one an orange outline";

    // Space opens a focused selector.
    auto& shape = editor->bandPanels[2]->shapeBox;
    shape.grabKeyboardFocus();
    ASSERT_TRUE (shape.hasKeyboardFocus (false));
    press (juce::KeyPress::spaceKey);
    EXPECT_TRUE (shape.isPopupActive());
    shape.hidePopup();

    // With a control focused, Tab is JUCE's own again.
    EXPECT_FALSE (editor->handleWindowKey (juce::KeyPress (juce::KeyPress::tabKey)));
}
// JUCE 7.0.5 makes an X colormap for every window and never frees it: a host that opened and
// closed the editor a thousand times left a thousand in the X server. The editor frees its own.
TEST_F (OnScreen, ClosingTheEditorFreesItsWindowsColormap)
{
    render (*editor); // painting is where the editor learns its window
    const auto colormap = colormapOfWindow (*editor->getPeer());
    ASSERT_NE (colormap, 0u);
    ASSERT_TRUE (colormapExists (colormap));

    editor.reset();
    EXPECT_FALSE (colormapExists (colormap));
}
} // namespace ostra::test
