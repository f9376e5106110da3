#include "CrossoverDisplay.h"

#include "../PluginProcessor.h"
#include "Palette.h"

namespace ostra
{
namespace
{
    /** How far the trace's stroke can reach beyond its points: half its width, a mitred joint
        (at most three times the width) and the antialiased edge. */
    constexpr float traceReach = 7.0f;

    constexpr int gridFrequencies[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    /** Half the width of a crossover's label, the widest part of what it draws, and a pixel more. */
    constexpr int crossoverLabelHalfWidth = 44;
    constexpr float crossoverReach = crossoverLabelHalfWidth + 1.0f;

    /** Beyond a band's region: a marker of a very narrow band, and its label's glyphs. */
    constexpr float bandReach = 6.0f;

    juce::Rectangle<int> pixelsTouched (const juce::Rectangle<float>& r)
    {
        return r.getSmallestIntegerContainer();
    }
} // namespace

CrossoverDisplay::CrossoverDisplay (PluginProcessor& p)
    : processor (p)
{
    for (int k = 0; k < numCrossovers; ++k)
    {
        crossoverValues[(size_t) k] = processor.apvts.getRawParameterValue (crossoverParameterID (k + 1));
        shown.crossovers[(size_t) k] = crossoverValue (k);
    }

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        shown.levels[b] = processor.liveFeed.bandLevel (b);
        shown.positions[b] = processor.liveFeed.bandPosition (b);
    }

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    startTimerHz (30);
}

CrossoverDisplay::~CrossoverDisplay() = default;

float CrossoverDisplay::crossoverValue (int index) const
{
    return crossoverValues[(size_t) index]->load();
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
    const auto changed = advance();

    if (isShowing())
        for (const auto& area : changed)
            repaint (area);
}

juce::RectangleList<int> CrossoverDisplay::advance()
{
    const auto drained = processor.liveFeed.drainFrames ([this] (const LiveFeed::Frame& frame)
                                                         { analyser.push (frame.left, frame.right); });

    // With no audio coming in, the trace sinks.
    if (drained == 0)
        analyser.decay();

    juce::RectangleList<int> changed;
    const auto before = geometry();
    auto crossovers = shown.crossovers;

    for (int k = 0; k < numCrossovers; ++k)
        crossovers[(size_t) k] = crossoverValue (k);

    if (crossovers != shown.crossovers)
    {
        // A crossover's line, handle and label, and the tints, labels and markers of the two
        // bands it divides, before and after.
        const auto after = geometryFor (crossovers);

        for (size_t k = 0; k < (size_t) numCrossovers; ++k)
        {
            if (crossovers[k] == shown.crossovers[k])
                continue;

            auto left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();

            for (const auto* geo : { &before, &after })
            {
                left = std::min ({ left, geo->edges[k] - bandReach, geo->edges[k + 2] - bandReach, geo->edges[k + 1] - crossoverReach });
                right = std::max ({ right, geo->edges[k] + bandReach, geo->edges[k + 2] + bandReach, geo->edges[k + 1] + crossoverReach });
            }

            changed.add (pixelsTouched (juce::Rectangle<float>::leftTopRightBottom (left, 0.0f, right, (float) getHeight())));
        }

        shown.crossovers = crossovers;
    }

    // Each marker once it lies a pixel or more from where it is drawn: its old and new places.
    const auto geo = geometry();

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto level = processor.liveFeed.bandLevel (b), position = processor.liveFeed.bandPosition (b);
        const auto drawn = markerArea (before, b);
        const auto next = markerArea (geo, b, level, position);

        if (std::abs (next.getX() - drawn.getX()) >= 1.0f || std::abs (next.getY() - drawn.getY()) >= 1.0f)
        {
            changed.add (pixelsTouched (drawn.expanded (1.0f)));
            changed.add (pixelsTouched (next.expanded (1.0f)));
            shown.levels[b] = level;
            shown.positions[b] = position;
        }
    }

    // The trace, when any of its points moved: silence keeps it flat on the floor.
    const auto drawnTrace = traceExtent (geo);

    if (updateTrace (geo))
        changed.add (pixelsTouched (drawnTrace.getUnion (traceExtent (geo))));

    return keepingTextWhole (changed, geo);
}

juce::RectangleList<int> CrossoverDisplay::keepingTextWhole (const juce::RectangleList<int>& areas, const Geometry& geo) const
{
    // JUCE draws a glyph that a clip's left or right edge crosses a level differently from the
    // same glyph drawn whole (a clip's top or bottom edge changes nothing), so an area that
    // reaches into a text takes all of it across.
    if (areas.isEmpty())
        return areas;

    std::vector<juce::Rectangle<int>> texts;

    for (const auto f : gridFrequencies)
        texts.push_back (gridLabelBox (geo, geo.axis.frequencyToX ((float) f)));

    for (size_t b = 0; b < (size_t) numBands; ++b)
        texts.push_back (labelBox (geo, b).withHeight (14));

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
        texts.push_back (crossoverLabelBox (geo, geo.edges[k + 1]));

    texts.push_back (titleBox());

    juce::RectangleList<int> whole;

    for (auto area : areas)
    {
        for (auto grown = true; grown;)
        {
            grown = false;

            for (const auto& text : texts)
            {
                const auto box = text.expanded (1, 0);

                if (area.intersects (box) && (area.getX() > box.getX() || area.getRight() < box.getRight()))
                {
                    area = juce::Rectangle<int>::leftTopRightBottom (std::min (area.getX(), box.getX()), area.getY(), std::max (area.getRight(), box.getRight()), area.getBottom());
                    grown = true;
                }
            }
        }

        whole.add (area);
    }

    whole.consolidate();
    return whole;
}

void CrossoverDisplay::resized()
{
    updateTrace (geometry());
}

void CrossoverDisplay::setBackdrop (std::function<void (juce::Graphics&)> paintBeneath)
{
    backdrop = std::move (paintBeneath);
    setOpaque (backdrop != nullptr);
    layer = {};
}

CrossoverDisplay::Geometry CrossoverDisplay::geometryFor (const std::array<float, numCrossovers>& crossovers) const
{
    Geometry geo { scale(), crossovers, {} };
    const auto plot = geo.axis.plot();
    geo.edges = { plot.getX(), geo.axis.frequencyToX (crossovers[0]), geo.axis.frequencyToX (crossovers[1]), geo.axis.frequencyToX (crossovers[2]), plot.getRight() };
    return geo;
}

void CrossoverDisplay::paintPlate (juce::Graphics& g, const Geometry& geo) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = geo.axis.plot();

    g.setColour (displayFaceColour);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (displayRimColour);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // Grid.
    g.setFont (juce::Font (9.0f));

    for (const auto f : gridFrequencies)
    {
        const auto x = geo.axis.frequencyToX ((float) f);
        g.setColour (displayGridColour);
        g.fillRect ((int) x, (int) plot.getY(), 1, (int) plot.getBottom() - (int) plot.getY());

        g.setColour (displayGridTextColour);
        g.drawText (frequency::text (f, f < 10000 ? 1 : 0, false), gridLabelBox (geo, x), juce::Justification::centred, true);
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

juce::Rectangle<float> CrossoverDisplay::markerArea (const Geometry& geo, size_t b, float bandLevel, float pan)
{
    const auto x0 = geo.edges[b];
    const auto w = geo.edges[b + 1] - x0;
    const auto cx = x0 + w / 2.0f;
    const auto level = juce::jlimit (0.0f, 1.0f, bandLevel * 2.6f);
    const auto markerX = cx + 0.36f * w * pan;
    const auto markerY = geo.axis.regionMiddle() - 0.33f * geo.axis.regionHeight() * level;
    return { markerX - 4.0f, markerY - 4.0f, 8.0f, 8.0f };
}

void CrossoverDisplay::paintMarker (juce::Graphics& g, const juce::Rectangle<float>& area, size_t b) const
{
    g.setColour (bandColours[b]);
    g.fillEllipse (area);
}

juce::Rectangle<int> CrossoverDisplay::gridLabelBox (const Geometry& geo, float x)
{
    return { (int) (x - 18.0f), (int) (geo.axis.plot().getBottom() - 10.0f), 36, 12 };
}

juce::Rectangle<int> CrossoverDisplay::crossoverLabelBox (const Geometry& geo, float x)
{
    return { (int) (x - (float) crossoverLabelHalfWidth), (int) (geo.axis.plot().getY() + 26.0f), 2 * crossoverLabelHalfWidth, 16 };
}

juce::Rectangle<int> CrossoverDisplay::titleBox() const
{
    return { getWidth() - 180, 4, 160, 12 };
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

bool CrossoverDisplay::updateTrace (const Geometry& geo)
{
    // One point per pixel column, both ends included.
    const auto plot = geo.axis.plot();
    const auto columns = (size_t) plot.getWidth() + 1;
    const auto sampleRate = (float) processor.liveFeed.sampleRate();
    const auto floorY = geo.axis.levelToY (DisplayScale::floorDecibels);
    nextTraceYs.resize (columns);

    // Nothing above the floor (as in silence, or with no audio at all): a flat trace.
    if (geo.axis.magnitudeToY (analyser.peak()) == floorY)
    {
        std::fill (nextTraceYs.begin(), nextTraceYs.end(), floorY);
    }
    else
    {
        if (columnBins.size() != columns || columnBinsRate != sampleRate)
        {
            columnBins.resize (columns);

            for (size_t k = 0; k < columns; ++k)
                columnBins[k] = FrequencyAnalyser::binOf (geo.axis.xToFrequency (plot.getX() + (float) k), sampleRate);

            columnBinsRate = sampleRate;
        }

        for (size_t k = 0; k < columns; ++k)
            nextTraceYs[k] = geo.axis.magnitudeToY (analyser.magnitudeAtBin (columnBins[k]));
    }

    if (nextTraceYs == traceYs)
        return false;

    std::swap (traceYs, nextTraceYs);
    const auto [low, high] = std::minmax_element (traceYs.begin(), traceYs.end());
    traceTop = *low;
    traceBottom = *high;
    return true;
}

juce::Rectangle<float> CrossoverDisplay::traceExtent (const Geometry& geo) const
{
    if (traceYs.empty())
        return {};

    const auto plot = geo.axis.plot();
    return juce::Rectangle<float>::leftTopRightBottom (plot.getX(), traceTop, plot.getX() + (float) (traceYs.size() - 1), traceBottom).expanded (traceReach);
}

void CrossoverDisplay::paintTrace (juce::Graphics& g, const Geometry& geo)
{
    const auto plot = geo.axis.plot();

    if (traceYs.size() != (size_t) plot.getWidth() + 1)
        updateTrace (geo);

    // A stroke that cannot reach the area being drawn changes none of its pixels.
    if (! g.clipRegionIntersects (traceExtent (geo).getSmallestIntegerContainer()))
        return;

    juce::Path trace;
    trace.preallocateSpace ((int) traceYs.size() * 3 + 3);
    trace.startNewSubPath (plot.getX(), traceYs[0]);

    for (size_t k = 1; k < traceYs.size(); ++k)
        trace.lineTo (plot.getX() + (float) k, traceYs[k]);

    g.setColour (lightTextColour.withAlpha (0.8f));
    g.strokePath (trace, juce::PathStrokeType (1.4f));
}

void CrossoverDisplay::paintTitle (juce::Graphics& g) const
{
    g.setColour (lightTextColour.withAlpha (0.8f));
    g.setFont (juce::Font (9.0f));
    g.drawText ("LIVE OUTPUT / dBFS", titleBox(), juce::Justification::right, true);
}

void CrossoverDisplay::paintCrossovers (juce::Graphics& g, const Geometry& geo) const
{
    const auto plot = geo.axis.plot();
    g.setFont (juce::Font (9.0f));

    // What cannot reach the area being drawn changes none of its pixels: left out.
    auto reaches = [&g] (float left, float top, float right, float bottom)
    { return g.clipRegionIntersects (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).expanded (2.0f).getSmallestIntegerContainer()); };

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        const auto f = geo.crossovers[k];
        const auto x = geo.axis.frequencyToX (f);
        g.setColour (accentColour);

        if (reaches (x - 1.0f, plot.getY(), x + 1.0f, plot.getBottom()))
            g.drawLine (x, plot.getY(), x, plot.getBottom(), 2.0f);

        if (reaches (x - 5.0f, plot.getY(), x + 5.0f, plot.getY() + 8.0f))
        {
            juce::Path handle;
            handle.addTriangle (x - 5.0f, plot.getY(), x + 5.0f, plot.getY(), x, plot.getY() + 8.0f);
            g.fillPath (handle);
        }

        if (const auto box = crossoverLabelBox (geo, x); reaches ((float) box.getX(), (float) box.getY(), (float) box.getRight(), (float) box.getBottom()))
            g.drawText (frequency::text (f, 2, false) + " Hz", box, juce::Justification::centred, true);
    }
}

void CrossoverDisplay::setNotice (const juce::String& text)
{
    if (text == noticeText)
        return;

    const auto geo = geometry();
    repaint (noticeBox (geo));
    noticeText = text;
    repaint (noticeBox (geo));
}

juce::Rectangle<int> CrossoverDisplay::noticeBox (const Geometry& geo) const
{
    if (noticeText.isEmpty())
        return {};

    const auto plot = geo.axis.plot();
    const auto width = juce::Font (13.0f).getStringWidth (noticeText) + 36;
    return juce::Rectangle<int> (std::min (width, juce::roundToInt (plot.getWidth())), 30).withCentre (plot.getCentre().roundToInt());
}

void CrossoverDisplay::paintNotice (juce::Graphics& g, const Geometry& geo) const
{
    const auto box = noticeBox (geo);

    if (box.isEmpty() || ! g.clipRegionIntersects (box))
        return;

    g.setColour (noticeColour);
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setColour (noticeOutlineColour);
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 3.0f, 1.0f);
    g.setColour (lightTextColour);
    g.setFont (juce::Font (13.0f));
    g.drawText (noticeText, box, juce::Justification::centred, true);
}

void CrossoverDisplay::paintLayers (juce::Graphics& g, const Geometry& geo, Layers which, const juce::AffineTransform& fromParent, const juce::AffineTransform& fromDisplay)
{
    const auto still = which != Layers::moving, moving = which != Layers::still;

    if (still && backdrop)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (fromParent);
        backdrop (g);
    }

    if (! fromDisplay.isIdentity())
        g.addTransform (fromDisplay);

    if (still)
        paintPlate (g, geo);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        if (still)
            paintTint (g, geo, b);

        if (moving)
            paintMarker (g, markerArea (geo, b), b);

        if (still)
            paintLabel (g, geo, b);
    }

    if (moving)
        paintTrace (g, geo);

    if (still)
        paintTitle (g);

    if (moving)
    {
        paintCrossovers (g, geo);
        paintNotice (g, geo);
    }
}

void CrossoverDisplay::paintWithoutLayer (juce::Graphics& g)
{
    const auto toParent = juce::AffineTransform::translation (getPosition().toFloat()).followedBy (getTransform());
    paintLayers (g, geometry(), Layers::all, toParent.inverted(), {});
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
    // the display lies in its parent, in the device's pixels there, as the parent's own paint
    // would draw it: antialiased edges come out a little differently at other places.
    const auto parentScale = g.getInternalContext().getPhysicalPixelScaleFactor() / std::sqrt (std::abs (getTransform().getDeterminant()));
    const auto toLayer = juce::AffineTransform::translation (getPosition().toFloat()).followedBy (getTransform()).scaled (parentScale);
    const auto area = getLocalBounds().toFloat().transformedBy (toLayer).getSmallestIntegerContainer();
    const auto parentArea = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : juce::Rectangle<int>();
    const LayerKey key { area, parentArea, geo.crossovers, toLayer };

    if (! layer.isValid() || ! (key == layerKey))
    {
        // Over a backdrop every pixel is opaque: without an alpha channel the layer is copied, not
        // blended, onto the frame, and drawing into it gives the same colours.
        layer = juce::Image (backdrop ? juce::Image::RGB : juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        juce::Graphics lg (layer);
        lg.reduceClipRegion (area);

        paintLayers (lg, geo, Layers::still, juce::AffineTransform::scale (parentScale), toLayer);
        layerKey = key;
    }

    {
        // One layer pixel to each device pixel: a plain copy.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (getLocalBounds());
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (layer, toLayer.inverted());
    }

    ++layeredFrames;

    // The title, drawn into the layer, lies above the trace's highest point (0 dBFS, 36 pixels
    // below the plot top) whatever the size, so drawing it before the trace changes no pixel.
    paintLayers (g, geo, Layers::moving, {}, {});
}
} // namespace ostra
