#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

// What the editor costs per frame, drawn by JUCE's software renderer into an offscreen image the
// size of the window, as the window's repaints draw it: opening the editor (construction to the
// first frame), the whole editor again, the 30 Hz
// display tick (new output frames analysed, then the display's area repainted with what lies
// beneath it) and the 20 Hz header strip. The image is RGB, as a window's is on Linux. ms_per_frame is
// the figure to watch.

namespace
{
using ostra::test::ProcessorHarness;

void reportPerFrame (benchmark::State& state)
{
    state.counters["ms_per_frame"] = benchmark::Counter (1.0e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Paints the editor's area r, as a repaint of r would: the editor and every child over r. */
void repaint (ostra::PluginEditor& editor, juce::Image& image, juce::Rectangle<int> r)
{
    juce::Graphics g (image);
    g.reduceClipRegion (r);
    editor.paintEntireComponent (g, true);
}

void editorOpen (benchmark::State& state)
{
    ProcessorHarness h;

    for (auto _ : state)
    {
        // Construction (the pictures decoded) to the first frame drawn.
        ostra::PluginEditor editor (h.processor);
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        repaint (editor, image, editor.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (640, 450));
    }

    reportPerFrame (state);
}

void editorFullPaint (benchmark::State& state)
{
    ProcessorHarness h;
    ostra::PluginEditor editor (h.processor);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
        repaint (editor, image, editor.getLocalBounds());

    reportPerFrame (state);
}

void displayTick (benchmark::State& state)
{
    const auto playing = state.range (0) != 0;
    ProcessorHarness h;
    ostra::PluginEditor editor (h.processor);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    repaint (editor, image, editor.getLocalBounds());
    auto audio = ostra::test::makeNoise (1600); // a 30 Hz tick's worth at 48 kHz

    for (auto _ : state)
    {
        if (playing)
            h.process (audio);

        editor.crossoverDisplay.timerCallback();
        repaint (editor, image, editor.crossoverDisplay.getBounds());
    }

    reportPerFrame (state);
}

void headerTick (benchmark::State& state)
{
    ProcessorHarness h;
    ostra::PluginEditor editor (h.processor);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        editor.timerCallback();
        repaint (editor, image, { 0, 0, editor.getWidth(), 82 });
    }

    reportPerFrame (state);
}
} // namespace

BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (displayTick)->ArgName ("playing")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (headerTick)->Unit (benchmark::kMillisecond);
