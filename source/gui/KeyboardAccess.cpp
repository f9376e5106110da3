/*
 * Makes buttons and selectors usable from the keyboard and gives Selector its accessibility
 * handler. makeOperable lets a control take the focus from Tab but not from a mouse click, and it
 * attaches one shared key listener that turns Space into a click or an opened list. drawFocusMark
 * is the mark the look-and-feel paints around the focused control.
 */
#include "KeyboardAccess.h"

#include "Palette.h"

namespace ostra
{
namespace
{
    struct SpaceActivates final : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component* component) override
        {
            // Only Space with no modifiers is claimed. Any other key returns false, so the
            // component's own handling still sees it.
            if (key != juce::KeyPress (juce::KeyPress::spaceKey))
                return false;

            if (auto* button = dynamic_cast<juce::Button*> (component))
            {
                button->triggerClick();
                return true;
            }

            if (auto* box = dynamic_cast<juce::ComboBox*> (component))
            {
                box->showPopup();
                return true;
            }

            return false;
        }
    };

    // Stateless and shared by every control; it lives as long as the program.
    SpaceActivates& spaceActivates()
    {
        // A function-local static is built on first use. Adding it to many controls never creates
        // a second one.
        static SpaceActivates listener;
        return listener;
    }

    void makeOperable (juce::Component& control)
    {
        control.setWantsKeyboardFocus (true);
        // Without this, a mouse click would move the focus and show the mark where the keyboard
        // did not put it.
        control.setMouseClickGrabsKeyboardFocus (false);
        control.addKeyListener (&spaceActivates());
    }
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Selector::createAccessibilityHandler()
{
    struct Item final : juce::AccessibilityTextValueInterface
    {
        explicit Item (juce::ComboBox& b)
            : box (b)
        {
        }

        // The value follows the chosen item, so it is reported read-only and setValueAsString does
        // nothing.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return box.getText(); }
        void setValueAsString (const juce::String&) override {}

        juce::ComboBox& box;
    };

    struct Handler final : juce::AccessibilityHandler
    {
        explicit Handler (juce::ComboBox& b)
            : juce::AccessibilityHandler (b,
                                          juce::AccessibilityRole::comboBox,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&b]
                                                          { b.showPopup(); })
                                              .addAction (juce::AccessibilityActionType::showMenu, [&b]
                                                          { b.showPopup(); }),
                                          { std::make_unique<Item> (b) })
            , box (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
            // Clients see the selector as expanded exactly while its popup is open.
            return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
        }

        juce::ComboBox& box;
    };

    return std::make_unique<Handler> (*this);
}

void makeKeyboardOperable (juce::Button& button)
{
    makeOperable (button);
}

void makeKeyboardOperable (juce::ComboBox& box)
{
    makeOperable (box);
}

void drawFocusMark (juce::Graphics& g, juce::Rectangle<float> area, bool onAccent)
{
    g.setColour (onAccent ? inkColour : accentColour);
    // On an accent face the dark mark sits 3 pixels inside, elsewhere 1 pixel inside.
    g.drawRoundedRectangle (area.reduced (onAccent ? 3.0f : 1.0f), 3.0f, 2.0f);
}
} // namespace ostra
