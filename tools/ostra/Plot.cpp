/*
 * Draws the plot command's pictures: band magnitude responses, the six LFO shapes, each band's pan
 * motion, the left/right balance of mono tones, and the editor with its controls numbered.
 * plotCommand validates the arguments and target, prepares the processor settings, then dispatches
 * on the first positional word. Each branch hands data from the plot namespace to one draw
 * function and passes the image to writePng. Every plot except the editor is drawn onto a 1000x560
 * Canvas. Axes maps data values to pixels and clips curves to the plotting area.
 */
#include "Cli.h"
#include "Options.h"
#include "Pictures.h"
#include "PlotData.h"
#include "gui/DisplayScale.h"
#include "gui/Palette.h"
#include "gui/PluginEditor.h"

namespace ostra::cli
{
namespace
{
    // Indexed by the shape number that plot::shapeCurves gives each curve, so entry s labels
    // shapes[s].
    const char* const shapeNames[] = { "Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Random Hold" };

    /** A plotting area with its value ranges; x may be logarithmic. */
    struct Axes
    {
        juce::Rectangle<float> area;
        // x0..x1 maps to the area's left..right, and y0..y1 maps to its bottom..top.
        double x0, x1, y0, y1;
        bool logX = false;

        float x (double v) const
        {
            // On a linear axis t is the fraction of the range: with x0 = 0, x1 = 4 bars and an
            // area 880 wide starting at 80, v = 1 gives t = 0.25 and pixel 300.
            const auto t = logX ? frequency::logPosition (v, x0, x1) : (v - x0) / (x1 - x0);
            return area.getX() + (float) t * area.getWidth();
        }

        // Flipped because screen y grows downward: on -48..6 dB with the area from 44 to 514, -21
        // dB is halfway and lands at 279.
        float y (double v) const { return area.getBottom() - (float) ((v - y0) / (y1 - y0)) * area.getHeight(); }

        void drawGridX (juce::Graphics& g, double value, const juce::String& label) const
        {
            g.setColour (plotGridColour);
            g.drawVerticalLine (juce::roundToInt (x (value)), area.getY(), area.getBottom());
            g.setColour (lightTextColour);
            // The label is centred under its line in an 80-pixel box just below the area.
            g.drawText (label, juce::Rectangle<float> (x (value) - 40.0f, area.getBottom() + 4.0f, 80.0f, 16.0f), juce::Justification::centredTop);
        }

        void drawGridY (juce::Graphics& g, double value, const juce::String& label) const
        {
            g.setColour (plotGridColour);
            g.drawHorizontalLine (juce::roundToInt (y (value)), area.getX(), area.getRight());
            g.setColour (lightTextColour);
            // The label is right-aligned in a box ending 6 pixels left of the area.
            g.drawText (label, juce::Rectangle<float> (area.getX() - 64.0f, y (value) - 8.0f, 58.0f, 16.0f), juce::Justification::centredRight);
        }

        void drawCurve (juce::Graphics& g, const std::vector<std::pair<double, double>>& points, juce::Colour colour, float thickness) const
        {
            juce::Path path;
            bool started = false;

            for (const auto& [px, py] : points)
            {
                // Held just outside the area, which clips it: a curve leaves the plot rather than
                // running along its edge.
                const auto margin = (y1 - y0) * 0.1;
                // The margin is a tenth of the y range: on -48..6 dB it is 5.4, so a -200 dB floor
                // value is drawn at -53.4, just below the clip.
                const juce::Point<float> p { x (px), y (juce::jlimit (y0 - margin, y1 + margin, py)) };

                // std::exchange returns the old flag, so only the first point starts the subpath
                // and every later point extends it.
                if (std::exchange (started, true))
                    path.lineTo (p);
                else
                    path.startNewSubPath (p);
            }

            // Restores the clip region and colour on leaving, so grid labels and legends drawn
            // afterwards are not clipped to the area.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (area.toNearestInt());
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (thickness));
        }
    };

    /** A plot's picture: the paper, with the title across its top, and what draws on it. */
    struct Canvas
    {
        explicit Canvas (const juce::String& title)
            : image (juce::Image::RGB, 1000, 560, true), g (image)
        {
            g.fillAll (plotPaperColour);
            g.setFont (juce::Font (15.0f));
            g.setColour (lightTextColour);
            g.drawText (title, 0, 8, image.getWidth(), 22, juce::Justification::centred);
        }

        // image must stay declared before g: members initialise in declaration order, and g is
        // constructed to draw into image.
        juce::Image image;
        juce::Graphics g;
    };

    // Draws one row per name, 20 pixels apart, with a colour swatch. colours holds four entries,
    // so at most four names can be given.
    void legend (juce::Graphics& g, float x, float y, const juce::StringArray& names, const std::array<juce::Colour, 4>& colours)
    {
        for (int i = 0; i < names.size(); ++i)
        {
            g.setColour (colours[(size_t) i]);
            g.fillRect (x, y + 4.0f + 20.0f * (float) i, 18.0f, 4.0f);
            g.setColour (lightTextColour);
            g.drawText (names[i], juce::Rectangle<float> (x + 24.0f, y + 20.0f * (float) i - 2.0f, 160.0f, 16.0f), juce::Justification::centredLeft);
        }
    }

    /** A number with at most the decimals given, without trailing zeros: 5, 1.5, 120. */
    juce::String shortNumber (double v, int decimals)
    {
        // The dot check keeps whole numbers intact: 120 at 0 decimals stays "120" instead of
        // losing its zero, while 1.50 becomes "1.5" and 120.0 becomes "120".
        auto text = juce::String (v, decimals);
        return text.containsChar ('.') ? text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".") : text;
    }

    juce::String hertz (double f) { return frequency::text (f, 1, true); }

    juce::Image drawBands (const plot::BandResponses& r)
    {
        const auto list = [] (const std::array<float, numCrossovers>& c)
        { return hertz (c[0]) + ", " + hertz (c[1]) + " and " + hertz (c[2]) + " Hz"; };
        auto title = "Band responses: crossovers at " + list (r.crossovers);

        // The title names the effective cutoffs only when BandSplitter::effectiveCutoffs moved a
        // set crossover.
        if (r.effective != r.crossovers)
            title += " (in effect " + list (r.effective) + ", each at least " + shortNumber (params::crossoverSpacing, 2) + " times the one below)";

        Canvas canvas (title + "; the thin line is their sum");
        auto& g = canvas.g;
        // The x axis is logarithmic from 20 Hz to 20 kHz, and the y axis runs from -48 to +6 dB.
        const Axes axes { { 80.0f, 44.0f, 880.0f, 470.0f }, 20.0, 20000.0, -48.0, 6.0, true };

        for (const auto f : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
            axes.drawGridX (g, f, hertz (f));

        for (int db = -48; db <= 6; db += 6)
            axes.drawGridY (g, db, juce::String (db) + " dB");

        std::vector<std::pair<double, double>> sum;

        for (size_t b = 0; b < numBands; ++b)
        {
            std::vector<std::pair<double, double>> curve;

            // Only bins inside the axis range are kept. The -200 dB floor turns an exact zero into
            // a finite value, which drawCurve then clamps.
            for (size_t k = 0; k < r.frequencies.size(); ++k)
                if (r.frequencies[k] >= 20.0 && r.frequencies[k] <= 20000.0)
                    curve.emplace_back (r.frequencies[k], juce::Decibels::gainToDecibels (std::abs (r.bands[b][k]), -200.0));

            axes.drawCurve (g, curve, bandColours[b], 2.5f);
        }

        // The bands are added as complex values before the magnitude is taken, so phase
        // differences between bands show as dips rather than being hidden.
        for (size_t k = 0; k < r.frequencies.size(); ++k)
            if (r.frequencies[k] >= 20.0 && r.frequencies[k] <= 20000.0)
                sum.emplace_back (r.frequencies[k], juce::Decibels::gainToDecibels (std::abs (r.bands[0][k] + r.bands[1][k] + r.bands[2][k] + r.bands[3][k]), -200.0));

        axes.drawCurve (g, sum, lightTextColour.withAlpha (0.6f), 1.0f);

        g.setColour (accentColour);
        // The marker lines sit at the effective cutoffs, not at the set values.
        for (const auto c : r.effective)
            g.drawVerticalLine (juce::roundToInt (axes.x (c)), axes.area.getY(), axes.area.getBottom());

        legend (g, 830.0f, 360.0f, { "Band 1", "Band 2", "Band 3", "Band 4" }, bandColours);
        return canvas.image;
    }

    juce::Image drawShapes (const plot::ShapeCurves& c)
    {
        Canvas canvas ("The six LFO shapes over one cycle (Phase moves the start along the cycle)");
        auto& g = canvas.g;

        // Six small plots are laid out in three columns and two rows: s = 4 gives column 1, row 1,
        // an area whose top-left corner is at (400, 320).
        for (size_t s = 0; s < 6; ++s)
        {
            const auto col = (float) (s % 3), row = (float) (s / 3);
            const Axes axes { { 90.0f + col * 310.0f, 70.0f + row * 250.0f, 250.0f, 170.0f }, 0.0, 1.0, -1.1, 1.1 };

            for (const auto p : { 0.0, 0.25, 0.5, 0.75, 1.0 })
                axes.drawGridX (g, p, juce::String (p * 360.0, 0) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")));

            for (const auto v : { -1.0, 0.0, 1.0 })
                axes.drawGridY (g, v, juce::String ((int) v));

            std::vector<std::pair<double, double>> curve;

            for (size_t i = 0; i < c.shapes[s].size(); ++i)
                curve.emplace_back ((double) i / c.points, c.shapes[s][i]);

            axes.drawCurve (g, curve, accentColour, 2.0f);
            g.setColour (lightTextColour);
            // The shape name sits in a 20-pixel strip, 24 pixels above its plot.
            g.drawText (shapeNames[s], axes.area.withHeight (20.0f).translated (0.0f, -24.0f), juce::Justification::centred);
        }

        return canvas.image;
    }

    /** The axes of a plot over bars (x in bars, a grid line at each), from y0 to y1. */
    Axes barAxes (juce::Graphics& g, int bars, double y0, double y1)
    {
        // One x unit is one bar. A grid line marks each bar boundary and is labelled with the bar
        // starting there; the final boundary has no label.
        const Axes axes { { 80.0f, 44.0f, 880.0f, 470.0f }, 0.0, (double) bars, y0, y1 };

        for (int bar = 0; bar <= bars; ++bar)
            axes.drawGridX (g, bar, bar < bars ? "bar " + juce::String (bar + 1) : juce::String());

        return axes;
    }

    juce::Image drawMotion (const plot::Motion& m)
    {
        Canvas canvas ("Each band's pan position over " + juce::String (m.bars) + " bars at " + shortNumber (m.bpm, 1) + " BPM");
        auto& g = canvas.g;
        // Block end positions are in samples and are divided by this to place them in bars.
        const auto barLength = plot::samplesPerBar (m.bpm, m.sampleRate);
        const auto axes = barAxes (g, m.bars, -1.05, 1.05);

        // Pan runs from -1 (L) to +1 (R). The axis extends to ±1.05 so a band held at either
        // extreme is not drawn on the frame.
        for (const auto& [v, label] : { std::pair { -1.0, "L" }, { -0.5, "" }, { 0.0, "C" }, { 0.5, "" }, { 1.0, "R" } })
            axes.drawGridY (g, v, label);

        for (size_t b = 0; b < numBands; ++b)
        {
            std::vector<std::pair<double, double>> curve;

            for (size_t k = 0; k < m.ends.size(); ++k)
                curve.emplace_back ((double) m.ends[k] / barLength, m.positions[b][k]);

            axes.drawCurve (g, curve, bandColours[b], 2.5f);
        }

        legend (g, 830.0f, 56.0f, { "Band 1", "Band 2", "Band 3", "Band 4" }, bandColours);
        return canvas.image;
    }

    juce::Image drawBalance (const plot::Balance& b)
    {
        Canvas canvas ("Left/right balance of a mono tone (L = R in) over " + juce::String (b.bars) + " bars at " + shortNumber (b.bpm, 1) + " BPM: above 0 dB the left is louder");
        auto& g = canvas.g;
        const auto barLength = plot::samplesPerBar (b.bpm, b.sampleRate);
        // Anything beyond ±24 dB is drawn at the clamp margin of 4.8 dB outside the area.
        const auto axes = barAxes (g, b.bars, -24.0, 24.0);

        for (int db = -24; db <= 24; db += 6)
            axes.drawGridY (g, db, (db > 0 ? "+" : "") + juce::String (db) + " dB");

        juce::StringArray names;

        for (size_t t = 0; t < b.tones.size(); ++t)
        {
            std::vector<std::pair<double, double>> curve;

            for (size_t k = 0; k < b.ends[t].size(); ++k)
                curve.emplace_back ((double) b.ends[t][k] / barLength, b.decibels[t][k]);

            // Colours cycle by tone index. plotCommand accepts at most four tones, which keeps the
            // legend within its four colours.
            axes.drawCurve (g, curve, bandColours[t % numBands], 2.0f);
            names.add (hertz (b.tones[t]) + " Hz: up to " + juce::String (b.swing (t), 1) + " dB");
        }

        legend (g, 760.0f, 56.0f, names, bandColours);
        return canvas.image;
    }

    /** Numbers drawn on the editor's controls, with what each is. */
    struct Badge
    {
        juce::Component* component;
        const char* name;
    };

    std::vector<Badge> badges (PluginEditor& editor)
    {
        // The second band panel stands in for all bands, so its controls carry the per-band
        // badges.
        auto& band = *editor.bandPanels[1];
        // The list order sets the badge numbers, and drawBadges prints the same numbers in its
        // text legend.
        return {
            { &editor.crossoverDisplay, "the display: spectrum, band fills, crossover handles, moving dots" },
            { band.knobs[0].get(), "Pan Center" },
            { band.knobs[1].get(), "Pan Depth" },
            { band.knobs[2].get(), "Rate" },
            { band.knobs[3].get(), "Phase" },
            { band.knobs[4].get(), "Width" },
            { &band.shapeBox, "LFO Shape" },
            { &band.divisionBox, "Sync Division" },
            { &band.bypassButton, "Band Bypass" },
            { &band.soloButton, "Band Solo" },
            { editor.globalKnobs[0].get(), "Mix" },
            { editor.globalKnobs[1].get(), "Output" },
            { &editor.syncButton, "Tempo Sync" },
            { &editor.lowMonoButton, "Low Band Mono Lock" },
            { &editor.creditsButton, "Credits" },
        };
    }

    void drawBadges (PluginEditor& editor, juce::Graphics& g, std::ostream& out)
    {
        int number = 1;
        g.setFont (juce::Font (15.0f, juce::Font::bold));

        for (const auto& badge : badges (editor))
        {
            // Each control's bounds are converted to the editor's coordinates, so controls nested
            // in panels get badges where they appear.
            const auto bounds = editor.getLocalArea (badge.component, badge.component->getLocalBounds()).toFloat();
            // Badge 1, on the large display, is moved 22 pixels into it. Every other badge is
            // centred 2 pixels inside its control's corner, so it overhangs the edge.
            const auto centre = number == 1 ? bounds.getTopLeft().translated (22.0f, 22.0f) : bounds.getTopLeft().translated (2.0f, 2.0f);
            const auto circle = juce::Rectangle<float> (24.0f, 24.0f).withCentre (centre);
            g.setColour (accentColour);
            g.fillEllipse (circle);
            g.setColour (inkColour);
            g.drawEllipse (circle, 1.5f);
            g.drawText (juce::String (number), circle, juce::Justification::centred);
            out << number << "  " << badge.name << "\n";
            ++number;
        }
    }
} // namespace

namespace
{
    using K = Options::Kind;
    // --bars is shared by motion and balance, which fall back to different defaults.
    const Options::Declaration plotOptions[] = { presetOption, stateOption, setOption, bpmOption, { "--bars", K::value, "N" }, { "--tone", K::value, "HZ", "", true }, strictOption, { "--force", K::flag } };
} // namespace

std::string plotHelp()
{
    return Options::usageLine ("usage: ostra plot bands|shapes|motion|balance|editor OUT.png", plotOptions)
           + "\n"
             "  bands    the four bands' magnitude responses at the crossovers set, measured through\n"
             "           the splitter, and their sum\n"
             "  shapes   the six LFO shapes over one cycle\n"
             "  motion   each band's pan position over N bars (default 4) at the tempo (default 120)\n"
             "  balance  the left/right balance of mono tones (--tone HZ, up to four; default 40, 60,\n"
             "           82 and 120 Hz) over N bars (default 6); each tone's largest swing is printed\n"
             "  editor   the editor with its controls numbered; the legend goes to standard output\n"
             "\n"
             "An OUT.png that holds audio, a state or CSV is replaced only with --force.\n";
}

int plotCommand (const Invocation& call)
{
    const Options options (call.args, plotOptions);
    // Exactly two positionals are accepted: what to plot and the output path.
    options.expectPositional (2, 2, "what to plot (bands, shapes, motion, balance or editor) and an OUT.png");
    const auto what = options.positional()[0];
    const auto target = pathFromArgument (options.positional()[1]);

    // The plot name is checked before any file or processor work, so a misspelt name fails with
    // status 2 straight away.
    if (what != "bands" && what != "shapes" && what != "motion" && what != "balance" && what != "editor")
        throw Error ("cannot plot \"" + what + "\": give bands, shapes, motion, balance or editor", 2);

    std::vector<double> tones;

    for (const auto& text : options.values ("--tone"))
    {
        char* end = nullptr;
        // *end must reach the terminator, so "40Hz" is rejected. An empty text needs its own test
        // because strtod leaves end at its terminator. A fifth tone is refused here; the frequency
        // range is checked in plot::balance.
        tones.push_back (std::strtod (text.c_str(), &end));

        if (text.empty() || *end != 0 || tones.size() > numBands)
            throw Error ("--tone needs a frequency in Hz (up to four tones), got \"" + text + "\"", 2);
    }

    if (tones.empty())
        tones = { 40.0, 60.0, 82.0, 120.0 };

    // Every target check runs before the processor is prepared or anything is drawn, so a refused
    // target costs no rendering.
    requirePng (target, "the plot");
    auto settings = ProcessorSettings::read (options);
    refuseToOverwrite (target, "the plot", settings.stateFile, std::nullopt);
    checkReplaceable (target, Content::png, options.has ("--force"), "the plot");
    settings.blockSize = 64; // fine enough steps for the motion plot
    settings.prepare (call.err, &call.in);

    if (what == "bands")
        writePng (drawBands (plot::bandResponses (settings)), target, call.out);
    else if (what == "shapes")
        writePng (drawShapes (plot::shapeCurves()), target, call.out);
    else if (what == "balance")
    {
        // Each tone's swing as text too, where the legend of the editor plot goes.
        // Six bars: the defaults' whole pattern at 120 BPM (cycles of 2, 2, 1.5 and 1 bars).
        const auto measured = plot::balance (settings, tones, options.integer ("--bars", 1, 64).value_or (6));
        writePng (drawBalance (measured), target, call.out);
        // When the picture goes to standard output ("-"), the text legend moves to the error
        // stream so the PNG bytes stay unmixed.
        auto& legend = isStandardStream (target) ? call.err : call.out;

        for (size_t t = 0; t < measured.tones.size(); ++t)
            legend << hertz (measured.tones[t]) << " Hz: up to " << juce::String (measured.swing (t), 1) << " dB louder on one side\n";
    }
    else if (what == "motion")
        writePng (drawMotion (plot::motion (settings, options.integer ("--bars", 1, 64).value_or (4))), target, call.out);
    else
    {
        // The legend makes way for the picture on standard output.
        auto& legend = isStandardStream (target) ? call.err : call.out;
        // The editor is drawn with no audio reader at 1280x900. The overlay runs while the editor
        // is alive, printing the legend as the badges are drawn.
        writePng (editorPicture (settings, nullptr, 1280, 900, [&legend] (PluginEditor& editor, juce::Graphics& g)
                                 { drawBadges (editor, g, legend); }),
                  target,
                  call.out);
    }

    return 0;
}
} // namespace ostra::cli
