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

void CrossoverDisplay::setBackdrop (std::function<void (juce::Graphics&)> paintBeneath)
{
    backdrop = std::move (paintBeneath);
    setOpaque (backdrop != nullptr);
    layer = {};
}

CrossoverDisplay::Geometry CrossoverDisplay::geometry() const
{
    Geometry geo { scale(), {}, {} };
    const auto plot = geo.axis.plot();

    for (int k = 0; k < numCrossovers; ++k)
        geo.crossovers[(size_t) k] = crossoverValue (k);

    geo.edges = { plot.getX(), geo.axis.frequencyToX (geo.crossovers[0]), geo.axis.frequencyToX (geo.crossovers[1]), geo.axis.frequencyToX (geo.crossovers[2]), plot.getRight() };
    return geo;
}

void CrossoverDisplay::paintPlate (juce::Graphics& g, const Geometry& geo) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = geo.axis.plot();

    g.setColour (juce::Colour (0xff070b0a));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colour (0xff56605b));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // Grid.
    g.setFont (juce::Font (9.0f));

    for (const auto f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        const auto x = geo.axis.frequencyToX ((float) f);
        g.setColour (juce::Colour (0xff27302d));
        g.fillRect ((int) x, (int) plot.getY(), 1, (int) plot.getBottom() - (int) plot.getY());

        const auto label = f < 1000 ? juce::String (f) : (f < 10000 ? juce::String (f / 1000.0, 1) + "k" : juce::String (f / 1000) + "k");
        g.setColour (juce::Colour (0xff78847e));
        g.drawText (label, (int) (x - 18.0f), (int) (plot.getBottom() - 10.0f), 36, 12, juce::Justification::centred, true);
    }
}

void CrossoverDisplay::paintTint (juce::Graphics& g, const Geometry& geo, size_t b) const
{
    const auto x0 = geo.edges[b];
    const auto w = geo.edges[b + 1] - x0;
    const auto cx = x0 + w / 2.0f;
    const auto colour = bandColours[b];
    const auto top = geo.axis.regionTop(), height = geo.axis.regionHeight();

    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.24f), cx, top, colour.withAlpha (0.05f), cx, top + height, false));
    g.fillRect (x0, top, w, height);
}

juce::Rectangle<float> CrossoverDisplay::markerArea (const Geometry& geo, size_t b) const
{
    const auto x0 = geo.edges[b];
    const auto w = geo.edges[b + 1] - x0;
    const auto cx = x0 + w / 2.0f;
    const auto level = juce::jlimit (0.0f, 1.0f, processor.liveFeed.bandLevel (b) * 2.6f);
    const auto pan = processor.liveFeed.bandPosition (b);
    const auto markerX = cx + 0.36f * w * pan;
    const auto markerY = geo.axis.regionMiddle() - 0.33f * geo.axis.regionHeight() * level;
    return { markerX - 4.0f, markerY - 4.0f, 8.0f, 8.0f };
}

void CrossoverDisplay::paintMarker (juce::Graphics& g, const juce::Rectangle<float>& area, size_t b) const
{
    g.setColour (bandColours[b]);
    g.fillEllipse (area);
}

juce::Rectangle<int> CrossoverDisplay::labelBox (const Geometry& geo, size_t b) const
{
    return juce::Rectangle<float> (geo.edges[b], geo.axis.regionTop(), geo.edges[b + 1] - geo.edges[b], geo.axis.regionHeight()).toNearestInt();
}

void CrossoverDisplay::paintLabel (juce::Graphics& g, const Geometry& geo, size_t b) const
{
    g.setColour (bandColours[b]);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("BAND " + juce::String (b + 1), labelBox (geo, b), juce::Justification::centredTop, true);
}

void CrossoverDisplay::paintTrace (juce::Graphics& g, const Geometry& geo) const
{
    // Live trace: one point per pixel column.
    const auto plot = geo.axis.plot();
    const auto sampleRate = (float) processor.liveFeed.sampleRate();
    juce::Path trace;

    for (int k = 0; k <= (int) plot.getWidth(); ++k)
    {
        const auto x = plot.getX() + (float) k;
        const auto y = geo.axis.magnitudeToY (analyser.magnitudeAt (geo.axis.xToFrequency (x), sampleRate));

        if (k == 0)
            trace.startNewSubPath (plot.getX(), y);
        else
            trace.lineTo (x, y);
    }

    g.setColour (lightTextColour.withAlpha (0.8f));
    g.strokePath (trace, juce::PathStrokeType (1.4f));
}

void CrossoverDisplay::paintTitle (juce::Graphics& g) const
{
    g.setColour (lightTextColour.withAlpha (0.8f));
    g.setFont (juce::Font (9.0f));
    g.drawText ("LIVE OUTPUT / dBFS", getWidth() - 180, 4, 160, 12, juce::Justification::right, true);
}

void CrossoverDisplay::paintCrossovers (juce::Graphics& g, const Geometry& geo) const
{
    const auto plot = geo.axis.plot();
    g.setFont (juce::Font (9.0f));

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        const auto f = geo.crossovers[k];
        const auto x = geo.axis.frequencyToX (f);
        g.setColour (accentColour);
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 2.0f);

        juce::Path handle;
        handle.addTriangle (x - 5.0f, plot.getY(), x + 5.0f, plot.getY(), x, plot.getY() + 8.0f);
        g.fillPath (handle);

        const auto label = f < 1000.0f ? juce::String ((int) f) + " Hz" : juce::String (f / 1000.0f, 2) + "k Hz";
        g.drawText (label, (int) (x - 44.0f), (int) (plot.getY() + 26.0f), 88, 16, juce::Justification::centred, true);
    }
}

void CrossoverDisplay::paintWithoutLayer (juce::Graphics& g)
{
    const auto geo = geometry();

    if (backdrop)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (-getPosition());
        backdrop (g);
    }

    paintPlate (g, geo);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        paintTint (g, geo, b);
        paintMarker (g, markerArea (geo, b), b);
        paintLabel (g, geo, b);
    }

    paintTrace (g, geo);
    paintTitle (g);
    paintCrossovers (g, geo);
}

bool CrossoverDisplay::markersClearOfLaterLayers (const Geometry& geo, const std::array<juce::Rectangle<float>, numBands>& markers) const
{
    // The layer holds each band's tint and label; a marker is drawn between its own band's tint
    // and label, so it must not touch its own label or any later band's tint or label. (One pixel
    // more on each side for the antialiased edge; a label is at most a line of text at the top.)
    for (size_t b = 0; b < markers.size(); ++b)
    {
        const auto marker = markers[b].expanded (1.0f);

        for (size_t k = b; k < markers.size(); ++k)
        {
            const auto box = labelBox (geo, k);

            if (box.getWidth() > 0 && box.getHeight() > 0 && marker.intersects (box.withHeight (12).expanded (1).toFloat()))
                return false;

            const auto w = geo.edges[k + 1] - geo.edges[k];

            if (k > b && w > 0.0f && marker.intersects (juce::Rectangle<float> (geo.edges[k], geo.axis.regionTop(), w, geo.axis.regionHeight())))
                return false;
        }
    }

    return true;
}

void CrossoverDisplay::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const LayerKey key { getBoundsInParent(), getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : juce::Rectangle<int>(), geo.crossovers };

    std::array<juce::Rectangle<float>, numBands> markers;
    for (size_t b = 0; b < markers.size(); ++b)
        markers[b] = markerArea (geo, b);

    if (! markersClearOfLaterLayers (geo, markers))
    {
        paintWithoutLayer (g);
        return;
    }

    // What does not move between ticks, drawn once for each size and crossover setting: what
    // lies beneath, the plate and grid, the band tints and labels, the title. It is drawn where
    // the display lies in its parent, as the parent's own paint would draw it: antialiased edges
    // come out a little differently at other places.
    const auto area = getBoundsInParent();

    if (! layer.isValid() || ! (key == layerKey))
    {
        // Over a backdrop every pixel is opaque: without an alpha channel the layer is copied, not
        // blended, onto the frame, and drawing into it gives the same colours.
        layer = juce::Image (backdrop ? juce::Image::RGB : juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        juce::Graphics lg (layer);
        lg.reduceClipRegion (area);

        if (backdrop)
            backdrop (lg);

        lg.setOrigin (area.getPosition());
        paintPlate (lg, geo);

        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            paintTint (lg, geo, b);
            paintLabel (lg, geo, b);
        }

        paintTitle (lg);
        layerKey = key;
    }

    g.drawImage (layer, 0, 0, area.getWidth(), area.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
    ++layeredFrames;

    for (size_t b = 0; b < markers.size(); ++b)
        paintMarker (g, markers[b], b);

    // The title lies above the trace's highest point (0 dBFS, 36 pixels below the plot top)
    // whatever the size, so drawing it before the trace changes no pixel.
    paintTrace (g, geo);
    paintCrossovers (g, geo);
}
} // namespace ostra
