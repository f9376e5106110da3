#include "CrossoverDisplay.h"

#include "../PluginProcessor.h"
#include "Palette.h"

namespace ostra
{
CrossoverDisplay::CrossoverDisplay (PluginProcessor& p)
    : processor (p)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    startTimerHz (30);
}

CrossoverDisplay::~CrossoverDisplay() = default;

juce::Rectangle<float> CrossoverDisplay::plotArea() const
{
    return { 18.0f, 14.0f, (float) std::max (getWidth() - 36, 0), (float) std::max (getHeight() - 28, 0) };
}

float CrossoverDisplay::frequencyToX (float frequency) const
{
    return 18.0f + std::log (frequency / 40.0f) / std::log (500.0f) * plotArea().getWidth();
}

float CrossoverDisplay::xToFrequency (float x) const
{
    const auto width = plotArea().getWidth();
    const auto t = width > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - 18.0f) / width) : 0.0f;
    return 40.0f * std::pow (500.0f, t);
}

float CrossoverDisplay::levelToY (float decibels) const
{
    const auto plot = plotArea();
    const auto traceHeight = plot.getHeight() - 54.0f;
    return plot.getBottom() - 18.0f - traceHeight * juce::jlimit (0.0f, 1.0f, (decibels + 90.0f) / 90.0f);
}

float CrossoverDisplay::crossoverValue (int index) const
{
    return processor.apvts.getRawParameterValue (crossoverParameterID (index + 1))->load();
}

int CrossoverDisplay::findNearestCrossover (float x) const
{
    int nearest = 0;
    auto best = std::abs (x - frequencyToX (crossoverValue (0)));

    for (int k = 1; k < 3; ++k)
    {
        const auto distance = std::abs (x - frequencyToX (crossoverValue (k)));

        if (distance < best)
        {
            best = distance;
            nearest = k;
        }
    }

    return best < 24.0f ? nearest : -1;
}

void CrossoverDisplay::mouseDown (const juce::MouseEvent& event)
{
    const auto x = (float) event.x;
    dragIndex = findNearestCrossover (x);

    // Beyond either end of the axis, test against the end itself.
    if (dragIndex < 0)
        dragIndex = findNearestCrossover (frequencyToX (xToFrequency (x)));

    mouseDrag (event);
}

void CrossoverDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0)
        return;

    const auto f = xToFrequency ((float) event.x);
    const auto lower = dragIndex == 0 ? 50.0f : 1.35f * crossoverValue (dragIndex - 1);
    const auto upper = dragIndex == 2 ? 16000.0f : crossoverValue (dragIndex + 1) / 1.35f;
    const auto v = f < lower ? lower : (f > upper ? upper : f);

    if (auto* parameter = processor.apvts.getParameter (crossoverParameterID (dragIndex + 1)))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
        parameter->endChangeGesture();
    }
}

void CrossoverDisplay::analyseFrame()
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (std::begin (fftData[c]), std::end (fftData[c]), 0.0f);

        for (int k = 0; k < fftSize; ++k)
        {
            const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) fftSize);
            fftData[c][k] = window * fftFifo[c][k];
        }

        fft.performFrequencyOnlyForwardTransform (fftData[c]);
    }

    for (size_t j = 0; j < (size_t) numBins; ++j)
    {
        const auto m = std::sqrt (0.5f * (fftData[0][j] * fftData[0][j] + fftData[1][j] * fftData[1][j])) / 512.0f;
        spectrum[j] = std::max (m, 0.72f * spectrum[j]);
    }
}

void CrossoverDisplay::timerCallback()
{
    auto& feed = processor.liveFeed;
    const auto ready = feed.analyserFifo.getNumReady();
    int start1, size1, start2, size2;
    feed.analyserFifo.prepareToRead (ready, start1, size1, start2, size2);

    auto feedRegion = [this, &feed] (int start, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            const auto& frame = feed.analyserFrames[(size_t) (start + i)];
            fftFifo[0][fftFifoIndex] = frame.left;
            fftFifo[1][fftFifoIndex] = frame.right;

            if (++fftFifoIndex == fftSize)
            {
                fftFifoIndex = 0;
                analyseFrame();
            }
        }
    };

    feedRegion (start1, size1);
    feedRegion (start2, size2);
    feed.analyserFifo.finishedRead (size1 + size2);

    // With no audio coming in, the trace sinks.
    if (size1 + size2 == 0)
        for (auto& m : spectrum)
            m *= 0.85f;

    repaint();
}

void CrossoverDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = plotArea();
    const auto regionTop = plot.getY() + 8.0f;
    const auto regionHeight = plot.getHeight() - 28.0f;
    const auto regionMiddle = regionTop + regionHeight / 2.0f;

    g.setColour (juce::Colour (0xff070b0a));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colour (0xff56605b));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // Grid.
    g.setFont (juce::Font (9.0f));

    for (const auto f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        const auto x = frequencyToX ((float) f);
        g.setColour (juce::Colour (0xff27302d));
        g.fillRect ((int) x, (int) plot.getY(), 1, (int) plot.getBottom() - (int) plot.getY());

        const auto label = f < 1000 ? juce::String (f) : (f < 10000 ? juce::String (f / 1000.0, 1) + "k" : juce::String (f / 1000) + "k");
        g.setColour (juce::Colour (0xff78847e));
        g.drawText (label, (int) (x - 18.0f), (int) (plot.getBottom() - 10.0f), 36, 12, juce::Justification::centred, true);
    }

    // Bands with their markers.
    const float edges[] = { plot.getX(), frequencyToX (crossoverValue (0)), frequencyToX (crossoverValue (1)), frequencyToX (crossoverValue (2)), plot.getRight() };

    for (size_t b = 0; b < 4; ++b)
    {
        const auto x0 = edges[b];
        const auto w = edges[b + 1] - x0;
        const auto cx = x0 + w / 2.0f;
        const auto colour = bandColours[b];

        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.24f), cx, regionTop, colour.withAlpha (0.05f), cx, regionTop + regionHeight, false));
        g.fillRect (x0, regionTop, w, regionHeight);

        const auto level = juce::jlimit (0.0f, 1.0f, processor.liveFeed.bandLevels[b].load (std::memory_order_relaxed) * 2.6f);
        const auto pan = processor.liveFeed.bandPanPositions[b].load (std::memory_order_relaxed);
        const auto markerX = cx + 0.36f * w * pan;
        const auto markerY = regionMiddle - 0.33f * regionHeight * level;
        g.setColour (colour);
        g.fillEllipse (markerX - 4.0f, markerY - 4.0f, 8.0f, 8.0f);

        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("BAND " + juce::String (b + 1), juce::Rectangle<float> (x0, regionTop, w, regionHeight).toNearestInt(), juce::Justification::centredTop, true);
    }

    // Live trace: one point per pixel column.
    const auto sampleRate = (float) processor.liveFeed.analyserSampleRate.load();
    juce::Path trace;

    for (int k = 0; k <= (int) plot.getWidth(); ++k)
    {
        const auto x = plot.getX() + (float) k;
        const auto f = xToFrequency (x);
        const auto bin = juce::jlimit (0.0f, 1023.0f, f * (float) fftSize / sampleRate);
        const auto i = (size_t) bin;
        const auto m = std::lerp (spectrum[i], spectrum[i + 1], bin - (float) i);
        const auto level = m > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (m)) : -90.0f;
        const auto y = levelToY (level);

        if (k == 0)
            trace.startNewSubPath (plot.getX(), y);
        else
            trace.lineTo (x, y);
    }

    g.setColour (lightTextColour.withAlpha (0.8f));
    g.strokePath (trace, juce::PathStrokeType (1.4f));

    g.setFont (juce::Font (9.0f));
    g.drawText ("LIVE OUTPUT / dBFS", getWidth() - 180, 4, 160, 12, juce::Justification::right, true);

    // Crossovers.
    for (int k = 0; k < 3; ++k)
    {
        const auto f = crossoverValue (k);
        const auto x = frequencyToX (f);
        g.setColour (accentColour);
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 2.0f);

        juce::Path handle;
        handle.addTriangle (x - 5.0f, plot.getY(), x + 5.0f, plot.getY(), x, plot.getY() + 8.0f);
        g.fillPath (handle);

        const auto label = f < 1000.0f ? juce::String ((int) f) + " Hz" : juce::String (f / 1000.0f, 2) + "k Hz";
        g.drawText (label, (int) (x - 44.0f), (int) (plot.getY() + 26.0f), 88, 16, juce::Justification::centred, true);
    }
}
} // namespace ostra
