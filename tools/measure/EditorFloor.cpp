// The floor under the editor's cost, for tools/measure-editor-cpu: a JUCE window of the editor's
// size with the standalone app's timers (the display's 30 Hz, the editor's 20 Hz, the app's
// 10 Hz signal watch; JUCE adds its own display sync, 100 Hz where the display reports no refresh
// rate), which paints once and then invalidates nothing. No change to the editor's drawing can
// take it below this.
//
// Its options leave out one piece at a time, so that the floor's parts can be measured apart:
//   --window shown|hidden|none   the window on screen (default), made but never shown (JUCE's
//                                display sync runs all the same), or no window at all
//   --timers 30,20,10|none       the rates of the timers that tick doing nothing (default 30,20,10)
//   --display-hz N               tell JUCE the display refreshes N times a second (its display
//                                sync runs at that rate) before the window is made
//   --ticks timers|vblank        tick from juce::Timers (default) or count the same rates off
//                                JUCE's display sync, which wakes the message thread anyway

#include "gui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
enum class Window
{
    shown,
    hidden,
    none
};

struct Options
{
    Window window = Window::shown;
    std::vector<int> ratesHz { 30, 20, 10 };
    std::optional<int> displayHz;
    bool ticksOnVBlank = false;
};

Options options;

/** The rates in text, "30,20,10" or "none": each a whole number of ticks a second, 1 to 1000. */
std::optional<std::vector<int>> parseRates (const juce::String& text)
{
    if (text == "none")
        return std::vector<int>();

    std::vector<int> rates;

    for (auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        if (! item.containsOnly ("0123456789") || item.isEmpty() || item.length() > 4 || item.getIntValue() < 1 || item.getIntValue() > 1000)
            return std::nullopt;

        rates.push_back (item.getIntValue());
    }

    if (rates.empty())
        return std::nullopt;

    return rates;
}

/** Reads the command line into options; returns the problem, or an empty string. */
juce::String parseArguments (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String name (argv[i]);

        if (i + 1 >= argc)
            return name.startsWith ("--") ? name + " needs a value" : "unknown argument " + name;

        const juce::String value (argv[++i]);

        if (name == "--window")
        {
            if (value == "shown")
                options.window = Window::shown;
            else if (value == "hidden")
                options.window = Window::hidden;
            else if (value == "none")
                options.window = Window::none;
            else
                return "--window takes shown, hidden or none, not " + value;
        }
        else if (name == "--timers")
        {
            if (auto rates = parseRates (value))
                options.ratesHz = *rates;
            else
                return "--timers takes rates in Hz like 30,20,10 (1 to 1000 each) or none, not " + value;
        }
        else if (name == "--display-hz")
        {
            if (! value.containsOnly ("0123456789") || value.isEmpty() || value.length() > 4 || value.getIntValue() < 1 || value.getIntValue() > 1000)
                return "--display-hz takes a whole number from 1 to 1000, not " + value;

            options.displayHz = value.getIntValue();
        }
        else if (name == "--ticks")
        {
            if (value == "timers")
                options.ticksOnVBlank = false;
            else if (value == "vblank")
                options.ticksOnVBlank = true;
            else
                return "--ticks takes timers or vblank, not " + value;
        }
        else
        {
            return "unknown option " + name;
        }
    }

    if (options.ticksOnVBlank && options.window == Window::none)
        return "--ticks vblank needs a window: with --window none there is no display sync";

    return {};
}

/** A timer that does nothing but tick. */
struct Idle final : juce::Timer
{
    explicit Idle (int hz) { startTimerHz (hz); }
    void timerCallback() override {}
};

/** Ticks at the given rates from the display sync: each rate's tick is due a whole period after
    the last one was due, and runs at the first display sync at or after that. */
class VBlankTicks
{
public:
    VBlankTicks (juce::Component& owner, const std::vector<int>& ratesHz)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        for (auto hz : ratesHz)
            ticks.push_back ({ 1000.0 / hz, now + 1000.0 / hz });

        attachment = juce::VBlankAttachment (&owner, [this]
                                             { onVBlank(); });
    }

    /** Ticks run so far, kept so that the work cannot be left out. */
    int64_t count = 0;

private:
    struct Tick
    {
        double periodMs, dueMs;
    };

    void onVBlank()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        for (auto& tick : ticks)
        {
            if (now < tick.dueMs)
                continue;

            ++count;
            tick.dueMs += tick.periodMs;

            // Fallen behind by more than a period (a stall): pick up from now.
            if (tick.dueMs <= now)
                tick.dueMs = now + tick.periodMs;
        }
    }

    std::vector<Tick> ticks;
    juce::VBlankAttachment attachment;
};

class Plate final : public juce::Component
{
public:
    Plate()
    {
        setOpaque (true);
        setSize (1280, 900);
    }

    void paint (juce::Graphics& g) override { g.fillAll (ostra::plateColour); }
};

/** The ticks, from timers or from the display sync, for as long as they live. */
struct Ticks
{
    Ticks (juce::Component* plate)
    {
        if (options.ticksOnVBlank)
            vblank = std::make_unique<VBlankTicks> (*plate, options.ratesHz);
        else
            for (auto hz : options.ratesHz)
                timers.push_back (std::make_unique<Idle> (hz));
    }

    std::vector<std::unique_ptr<Idle>> timers;
    std::unique_ptr<VBlankTicks> vblank;
};

class FloorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Editor floor"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        if (options.displayHz)
        {
            // JUCE's peer starts its display sync at the rate of the display it is on.
            auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

            for (auto& display : displays.displays)
                display.verticalFrequencyHz = (double) *options.displayHz;
        }

        if (options.window != Window::none)
        {
            window = std::make_unique<juce::DocumentWindow> ("Editor floor", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton);
            window->setContentOwned (new Plate(), true);
            window->centreWithSize (window->getWidth(), window->getHeight());
            window->setVisible (options.window == Window::shown);
        }

        ticks = std::make_unique<Ticks> (window != nullptr ? window->getContentComponent() : nullptr);
    }

    void shutdown() override
    {
        ticks = nullptr;
        window = nullptr;
    }

private:
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<Ticks> ticks;
};
} // namespace

// JUCE's START_JUCE_APPLICATION defines no main() beside a plug-in's shared code.
int main (int argc, char* argv[])
{
    if (const auto problem = parseArguments (argc, argv); problem.isNotEmpty())
    {
        std::fprintf (stderr, "editor-floor: %s\n", problem.toRawUTF8());
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new FloorApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
