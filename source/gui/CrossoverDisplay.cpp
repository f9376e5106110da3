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

float CrossoverDisplay::crossoverValue (int index) const
{
    return processor.apvts.getRawParameterValue (crossoverParameterID (index + 1))->load();
}

int CrossoverDisplay::findNearestCrossover (float x) const
{
    const auto axis = scale();
    int nearest = 0;
    auto best = std::abs (x - axis.frequencyToX (crossoverValue (0)));

    for (int k = 1; k < numCrossovers; ++k)
    {
        const auto distance = std::abs (x - axis.frequencyToX (crossoverValue (k)));

        if (distance < best)
        {
            best = distance;
            nearest = k;
        }
    }

    return best < grabDistance ? nearest : -1;
}

void CrossoverDisplay::mouseDown (const juce::MouseEvent& event)
{
    const auto x = (float) event.x;
    dragIndex = findNearestCrossover (x);

    // Beyond either end of the axis, test against the end itself.
    if (dragIndex < 0)
    {
        const auto axis = scale();
        dragIndex = findNearestCrossover (axis.frequencyToX (axis.xToFrequency (x)));
    }

    mouseDrag (event);
}

void CrossoverDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0)
        return;

    const auto f = scale().xToFrequency ((float) event.x);
    // Within the outer crossovers' ranges, and the spacing ratio from each neighbour.
    const auto lower = dragIndex == 0 ? params::crossovers.front()->minimum : params::crossoverSpacing * crossoverValue (dragIndex - 1);
    const auto upper = dragIndex == numCrossovers - 1 ? params::crossovers.back()->maximum : crossoverValue (dragIndex + 1) / params::crossoverSpacing;
    const auto v = f < lower ? lower : (f > upper ? upper : f);

    if (auto* parameter = processor.apvts.getParameter (crossoverParameterID (dragIndex + 1)))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
        parameter->endChangeGesture();
    }
}

void CrossoverDisplay::timerCallback()
{
    const auto drained = processor.liveFeed.drainFrames ([this] (const LiveFeed::Frame& frame)
                                                         { analyser.push (frame.left, frame.right); });

    // With no audio coming in, the trace sinks.
    if (drained == 0)
        analyser.decay();

    repaint();
}

void CrossoverDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto axis = scale();
    const auto plot = axis.plot();
    const auto regionTop = axis.regionTop();
    const auto regionHeight = axis.regionHeight();
    const auto regionMiddle = axis.regionMiddle();

    g.setColour (juce::Colour (0xff070b0a));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colour (0xff56605b));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // Grid.
    g.setFont (juce::Font (9.0f));

    for (const auto f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        const auto x = axis.frequencyToX ((float) f);
        g.setColour (juce::Colour (0xff27302d));
        g.fillRect ((int) x, (int) plot.getY(), 1, (int) plot.getBottom() - (int) plot.getY());

        const auto label = f < 1000 ? juce::String (f) : (f < 10000 ? juce::String (f / 1000.0, 1) + "k" : juce::String (f / 1000) + "k");
        g.setColour (juce::Colour (0xff78847e));
        g.drawText (label, (int) (x - 18.0f), (int) (plot.getBottom() - 10.0f), 36, 12, juce::Justification::centred, true);
    }

    // Bands with their markers.
    const float edges[] = { plot.getX(), axis.frequencyToX (crossoverValue (0)), axis.frequencyToX (crossoverValue (1)), axis.frequencyToX (crossoverValue (2)), plot.getRight() };

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto x0 = edges[b];
        const auto w = edges[b + 1] - x0;
        const auto cx = x0 + w / 2.0f;
        const auto colour = bandColours[b];

        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.24f), cx, regionTop, colour.withAlpha (0.05f), cx, regionTop + regionHeight, false));
        g.fillRect (x0, regionTop, w, regionHeight);

        const auto level = juce::jlimit (0.0f, 1.0f, processor.liveFeed.bandLevel (b) * 2.6f);
        const auto pan = processor.liveFeed.bandPosition (b);
        const auto markerX = cx + 0.36f * w * pan;
        const auto markerY = regionMiddle - 0.33f * regionHeight * level;
        g.setColour (colour);
        g.fillEllipse (markerX - 4.0f, markerY - 4.0f, 8.0f, 8.0f);

        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("BAND " + juce::String (b + 1), juce::Rectangle<float> (x0, regionTop, w, regionHeight).toNearestInt(), juce::Justification::centredTop, true);
    }

    // Live trace: one point per pixel column.
    const auto sampleRate = (float) processor.liveFeed.sampleRate();
    juce::Path trace;

    for (int k = 0; k <= (int) plot.getWidth(); ++k)
    {
        const auto x = plot.getX() + (float) k;
        const auto y = axis.magnitudeToY (analyser.magnitudeAt (axis.xToFrequency (x), sampleRate));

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
    for (int k = 0; k < numCrossovers; ++k)
    {
        const auto f = crossoverValue (k);
        const auto x = axis.frequencyToX (f);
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
