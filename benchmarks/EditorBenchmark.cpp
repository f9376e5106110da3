#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

// What the editor costs per frame, drawn by JUCE's software renderer into an offscreen image the
// size of the window, as the window's repaints draw it: opening the editor (construction to the
// first frame; at 200 % with the plate drawn at that size), the whole editor again, and the 30 Hz
// display tick (new output frames analysed, then what the tick invalidated repainted) with
// nothing running, in silence while the host runs (the markers move) and playing noise. The
// image is RGB, as a window's is on Linux. ms_per_frame is the figure to watch.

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

std::unique_ptr<ostra::PluginEditor> makeEditor (ProcessorHarness& h, int zoom = 100)
{
    return std::make_unique<ostra::PluginEditor> (h.processor, ostra::Artwork::embedded(), ostra::ZoomMemory::fixed (zoom));
}

void editorOpen (benchmark::State& state)
{
    ProcessorHarness h;

    for (auto _ : state)
    {
        // Construction (the pictures decoded) to the first frame drawn.
        auto opened = makeEditor (h, (int) state.range (0));
        auto& editor = *opened;
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        repaint (editor, image, editor.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }

    reportPerFrame (state);
}

void editorFullPaint (benchmark::State& state)
{
    ProcessorHarness h;
    auto opened = makeEditor (h);
    auto& editor = *opened;
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
        repaint (editor, image, editor.getLocalBounds());

    reportPerFrame (state);
}

void displayTick (benchmark::State& state)
{
    // 0: nothing running; 1: silence running through the processor (the markers move); 2: noise.
    const auto running = state.range (0);
    ProcessorHarness h;
    auto opened = makeEditor (h);
    auto& editor = *opened;
    auto& display = editor.crossoverDisplay;
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    repaint (editor, image, editor.getLocalBounds());
    auto audio = ostra::test::makeNoise (1600); // a 30 Hz tick's worth at 48 kHz

    if (running == 1)
        audio.clear();

    for (auto _ : state)
    {
        if (running != 0)
            h.process (audio);

        juce::RectangleList<int> invalidated;
        for (const auto& area : display.advance())
            invalidated.add (editor.getLocalArea (&display, area));

        if (! invalidated.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (invalidated);
            editor.paintEntireComponent (g, true);
        }
    }

    reportPerFrame (state);
}
} // namespace

BENCHMARK (editorOpen)->ArgName ("zoom")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (displayTick)->ArgName ("running")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
