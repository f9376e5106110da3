#pragma once

#include "DisplayScale.h"
#include "FrequencyAnalyser.h"

#include "../params/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostra
{
class PluginProcessor;

/** The live spectrum of the output on a 40 Hz..20 kHz log axis, the four bands as tinted regions
    with a marker each (sideways: pan position, upwards: level), and the three crossovers as
    lines that are dragged with the mouse. Takes fresh data from its own 30 Hz timer and
    invalidates only what is then drawn differently. */
class CrossoverDisplay final : public juce::Component
    , public juce::Timer
{
public:
    explicit CrossoverDisplay (PluginProcessor& processor);
    ~CrossoverDisplay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** advance(), then invalidates what it returned, all in one pass; nothing while the display is
        hidden or minimised (what it shows then is drawn whole when it is shown again). */
    void timerCallback() override;

    /** Drains the processor's output frames into the spectrum (which sinks when none came) and
        takes what the display shows next: the crossovers' values, each band's marker once it
        lies a pixel or more from where it is drawn, and the trace. Returns the areas that are
        now drawn differently (in the display's pixels): a moved crossover's line, handle, label
        and its two bands; a moved marker's old and new places; the trace's span when any of its
        points moved. Painting draws what was taken here, so nothing outside them changes. */
    juce::RectangleList<int> advance();

    /** The geometry at the display's current size. */
    DisplayScale scale() const noexcept { return { getWidth(), getHeight() }; }

    /** The crossover (0..2) nearest to x when it is less than 24 pixels away, else -1; the lower on ties. */
    int findNearestCrossover (float x) const;

    const FrequencyAnalyser& spectrum() const noexcept { return analyser; }

    /** Who paints what lies beneath the display: its parent's own plate, in the parent's
        coordinates. With one, the display paints all its pixels and is opaque, so a repaint of it
        leaves the parent alone. */
    void setBackdrop (std::function<void (juce::Graphics&)> paintBeneath);

    /** Paints everything afresh, without the layer: what the layered paint must match pixel for
        pixel (both draw through paintLayers). */
    void paintWithoutLayer (juce::Graphics& g);

    /** How many paints drew from the layer rather than afresh. */
    int framesFromLayer() const noexcept { return layeredFrames; }

    /** A line over the middle of the plot, in a box of its own (e.g. that no audio device runs);
        empty for none. Repaints only when it changes. */
    void setNotice (const juce::String& text);
    const juce::String& notice() const noexcept { return noticeText; }

    /** A press within this distance of a crossover line grabs it. */
    static constexpr float grabDistance = 24.0f;

private:
    struct Geometry
    {
        DisplayScale axis;
        std::array<float, numCrossovers> crossovers;
        std::array<float, numBands + 1> edges; ///< x of the band borders, plot left to plot right
    };

    /** What the layer was drawn for. */
    struct LayerKey
    {
        juce::Rectangle<int> bounds, parentBounds;
        std::array<float, numCrossovers> crossovers {};
        juce::AffineTransform toLayer;

        bool operator== (const LayerKey&) const = default;
    };

    /** The data the display draws, as the timer last took it. */
    struct Shown
    {
        std::array<float, numCrossovers> crossovers {};
        std::array<float, numBands> levels {}, positions {};
    };

    /** Which of the layers a paint draws: those that stay put between ticks (what lies beneath,
        the plate and grid, the tints, the labels, the title), those that move (the markers, the
        trace, the crossovers, the notice), or all of them. */
    enum class Layers
    {
        still,
        moving,
        all
    };

    /** The one paint order of the display's layers, all of them or the still or the moving ones
        alone. The still ones go to the layer and the moving ones over it to the screen, which
        gives the pixels of all of them drawn at once where no moving layer touches a later still
        one (markersClearOfLaterLayers; the title lies above the trace). fromParent maps the
        parent's coordinates into g's (for what lies beneath), fromDisplay the display's own. */
    void paintLayers (juce::Graphics& g, const Geometry& geo, Layers which, const juce::AffineTransform& fromParent, const juce::AffineTransform& fromDisplay);

    float crossoverValue (int index) const;
    Geometry geometryFor (const std::array<float, numCrossovers>& crossovers) const;
    Geometry geometry() const { return geometryFor (shown.crossovers); }
    void paintPlate (juce::Graphics& g, const Geometry& geo) const;
    void paintTint (juce::Graphics& g, const Geometry& geo, size_t band) const;
    /** Where band's marker is drawn for a level and a pan position. */
    static juce::Rectangle<float> markerArea (const Geometry& geo, size_t band, float level, float position);
    juce::Rectangle<float> markerArea (const Geometry& geo, size_t band) const { return markerArea (geo, band, shown.levels[band], shown.positions[band]); }
    void paintMarker (juce::Graphics& g, const juce::Rectangle<float>& area, size_t band) const;
    /** Where the texts are drawn (and so what keepingTextWhole keeps whole): a grid line's
        frequency and a crossover's value, each under or over its line at x, a band's name, the title. */
    static juce::Rectangle<int> gridLabelBox (const Geometry& geo, float x);
    static juce::Rectangle<int> crossoverLabelBox (const Geometry& geo, float x);
    juce::Rectangle<int> labelBox (const Geometry& geo, size_t band) const;
    juce::Rectangle<int> titleBox() const;
    void paintLabel (juce::Graphics& g, const Geometry& geo, size_t band) const;

    /** Takes the trace from the spectrum as it stands: a y for each pixel column of the plot.
        True when any of them moved. */
    bool updateTrace (const Geometry& geo);

    /** The areas grown sideways so that no left or right edge crosses a text. */
    juce::RectangleList<int> keepingTextWhole (const juce::RectangleList<int>& areas, const Geometry& geo) const;

    /** Where the trace's stroke can reach. */
    juce::Rectangle<float> traceExtent (const Geometry& geo) const;
    void paintTrace (juce::Graphics& g, const Geometry& geo);
    void paintTitle (juce::Graphics& g) const;
    void paintCrossovers (juce::Graphics& g, const Geometry& geo) const;
    juce::Rectangle<int> noticeBox (const Geometry& geo) const;
    void paintNotice (juce::Graphics& g, const Geometry& geo) const;
    bool markersClearOfLaterLayers (const Geometry& geo, const std::array<juce::Rectangle<float>, numBands>& markers) const;

    PluginProcessor& processor;
    std::array<std::atomic<float>*, numCrossovers> crossoverValues {}; ///< looked up once
    int dragIndex = -1;
    FrequencyAnalyser analyser;
    std::function<void (juce::Graphics&)> backdrop;
    juce::Image layer;
    LayerKey layerKey;
    int layeredFrames = 0;
    Shown shown;
    std::vector<float> traceYs, nextTraceYs; ///< the trace as drawn: one y per pixel column of the plot
    float traceTop = 0.0f, traceBottom = 0.0f; ///< its highest and lowest y
    std::vector<float> columnBins; ///< the spectrum's fractional bin under each column...
    float columnBinsRate = 0.0f; ///< ...at this sample rate
    juce::String noticeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDisplay)
};
} // namespace ostra
