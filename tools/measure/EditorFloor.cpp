// The floor under the editor's cost, for tools/measure-editor-cpu: a JUCE window of the editor's
// size with the standalone app's timers (the display's 30 Hz, the editor's 20 Hz, the app's
// 10 Hz signal watch; JUCE adds its own 100 Hz display sync), which paints once and then
// invalidates nothing. No change to the editor's drawing can take it below this.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A timer that does nothing but tick. */
struct Idle final : juce::Timer
{
    explicit Idle (int hz) { startTimerHz (hz); }
    void timerCallback() override {}
};

class Plate final : public juce::Component
{
public:
    Plate()
    {
        setOpaque (true);
        setSize (1280, 900);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff424743)); }

private:
    Idle display { 30 }, editor { 20 }, signals { 10 };
};

class FloorApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Editor floor"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Editor floor", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton);
        window->setContentOwned (new Plate(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

// JUCE's START_JUCE_APPLICATION defines no main() beside a plug-in's shared code.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new FloorApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
