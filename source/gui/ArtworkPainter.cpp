#include "ArtworkPainter.h"

#include "gui/Palette.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>

namespace ostra::artwork
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** A hash of integer coordinates and a seed to [0, 1): the same on every run. */
    double hash (int64_t x, int64_t y, uint64_t seed)
    {
        auto h = (uint64_t) x * 0x9E3779B97F4A7C15ull ^ (uint64_t) y * 0xC2B2AE3D27D4EB4Full ^ seed * 0x165667B19E3779F9ull;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return (double) (h >> 11) * (1.0 / 9007199254740992.0);
    }

    /** Smooth value noise in [0, 1) with the given cell size in pixels. */
    double valueNoise (double x, double y, double cell, uint64_t seed)
    {
        const auto fx = x / cell, fy = y / cell;
        const auto ix = (int64_t) std::floor (fx), iy = (int64_t) std::floor (fy);
        auto tx = fx - (double) ix, ty = fy - (double) iy;
        tx = tx * tx * (3.0 - 2.0 * tx);
        ty = ty * ty * (3.0 - 2.0 * ty);
        const auto a = hash (ix, iy, seed), b = hash (ix + 1, iy, seed);
        const auto c = hash (ix, iy + 1, seed), d = hash (ix + 1, iy + 1, seed);
        return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
    }

    /** Each octave of the fractal noise is turned by its own angle, 0.61 (o + 1) radians, so no
        grid lines up across octaves. */
    struct OctaveTurn
    {
        double cosine, sine;
    };

    const std::array<OctaveTurn, 4>& octaveTurns()
    {
        static const auto turns = []
        {
            std::array<OctaveTurn, 4> t {};

            for (size_t o = 0; o < t.size(); ++o)
            {
                const auto angle = 0.61 * (double) (o + 1);
                t[o] = { std::cos (angle), std::sin (angle) };
            }

            return t;
        }();

        return turns;
    }

    double fractalNoise (double x, double y, double cell, int octaves, uint64_t seed)
    {
        double sum = 0.0, amplitude = 0.5, norm = 0.0;
        const auto& turns = octaveTurns();

        for (int o = 0; o < octaves; ++o)
        {
            const auto turn = turns[(size_t) o];
            const auto rx = x * turn.cosine - y * turn.sine;
            const auto ry = x * turn.sine + y * turn.cosine;
            sum += amplitude * valueNoise (rx, ry, cell, seed + (uint64_t) o);
            norm += amplitude;
            amplitude *= 0.5;
            cell *= 0.5;
        }

        return sum / norm;
    }

    double smoothstep (double edge0, double edge1, double x)
    {
        const auto t = std::clamp ((x - edge0) / (edge1 - edge0), 0.0, 1.0);
        return t * t * (3.0 - 2.0 * t);
    }

    uint8_t toByte (double v) { return (uint8_t) std::clamp ((int) std::lround (v * 255.0), 0, 255); }

    struct Rgba
    {
        double r = 0, g = 0, b = 0, a = 0;
    };

    Rgba mixColour (Rgba x, Rgba y, double t)
    {
        return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
    }

    /** One knob pixel at (x, y) relative to the centre, in units of the knob's outer radius. */
    Rgba knobPixel (double x, double y, double pixel)
    {
        const auto r = std::sqrt (x * x + y * y);
        const auto theta = std::atan2 (x, -y); // 0 at 12 o'clock, clockwise

        // Soft contact shadow around the body, the same all the way round so it can turn with the knob.
        const auto shadowAlpha = 0.55 * (1.0 - smoothstep (0.86, 1.0, r));
        Rgba colour { 0.0, 0.0, 0.0, shadowAlpha };

        const auto skirtOuter = 0.90, capRadius = 0.70, bevelOuter = 0.735;

        if (r < skirtOuter + pixel)
        {
            Rgba body;

            if (r > bevelOuter)
            {
                // Knurled skirt: 44 machined ridges, one flank catching more light than the other.
                const auto ridges = 44.0;
                const auto phase = theta * ridges / (2.0 * pi);
                const auto f = phase - std::floor (phase);
                const auto flank = f < 0.5 ? smoothstep (0.0, 0.5, f) : 1.0 - smoothstep (0.5, 1.0, f);
                const auto facing = f < 0.5 ? 1.0 : 0.55;
                const auto valley = 1.0 - std::pow (std::abs (std::sin (phase * pi)), 6.0);
                const auto radial = (r - bevelOuter) / (skirtOuter - bevelOuter);
                const auto roll = 1.0 - 0.55 * smoothstep (0.55, 1.0, radial); // the outer edge rolls away
                const auto grain = 0.04 * (hash ((int64_t) (r * 900), (int64_t) (phase * 40), 11) - 0.5);
                const auto v = (0.07 + 0.16 * flank * facing - 0.05 * valley) * roll + grain;
                body = { v, v * 1.02, v * 1.0, 1.0 };

                // A thin polished lip where the skirt meets the bevel.
                const auto lip = std::exp (-std::pow ((r - bevelOuter - 0.012) / 0.006, 2.0));
                body = mixColour (body, { 0.55, 0.57, 0.56, 1.0 }, 0.6 * lip);
            }
            else if (r > capRadius)
            {
                // Chamfer between skirt and cap: bright towards the top, like a light above the panel.
                const auto t = (r - capRadius) / (bevelOuter - capRadius);
                const auto light = 0.5 + 0.5 * std::cos (theta);
                const auto v = 0.30 + 0.45 * light * (1.0 - 0.4 * t) + 0.1 * (1.0 - t);
                body = { v, v * 1.01, v * 1.0, 1.0 };
            }
            else
            {
                // Spun aluminium cap: concentric tool marks and a soft sheen, slightly domed.
                const auto rings = fractalNoise (r * 2600.0, 0.5, 3.0, 3, 21) - 0.5;
                const auto fine = hash ((int64_t) (r * 5200.0), 0, 23) - 0.5;
                const auto sheen = 0.10 * std::cos (2.0 * theta - 0.6) + 0.05 * std::cos (theta);
                const auto dome = 0.10 * (1.0 - (r / capRadius) * (r / capRadius));
                const auto v = 0.58 + dome + sheen + 0.07 * rings + 0.025 * fine;
                body = { v * 0.98, v * 1.0, v * 1.01, 1.0 };

                // Indicator: an engraved line from the centre area to the cap's edge, straight up.
                const auto halfWidth = 0.032;
                if (y < 0.0 && r > 0.20 && r < capRadius - 0.05)
                {
                    const auto across = std::abs (x);
                    const auto ends = smoothstep (0.20, 0.20 + pixel * 2, r) * (1.0 - smoothstep (capRadius - 0.05 - pixel * 2, capRadius - 0.05, r));
                    const auto inside = (1.0 - smoothstep (halfWidth - pixel, halfWidth + pixel, across)) * ends;
                    body = mixColour (body, { 0.05, 0.05, 0.05, 1.0 }, inside);

                    // Light catches the groove's lower wall.
                    const auto wall = std::exp (-std::pow ((across - halfWidth - 0.006) / 0.004, 2.0)) * ends;
                    body = mixColour (body, { 0.9, 0.9, 0.88, 1.0 }, 0.35 * wall);
                }

                // Small centre dimple.
                const auto dimple = std::exp (-std::pow (r / 0.05, 2.0));
                body = mixColour (body, { 0.35, 0.36, 0.36, 1.0 }, 0.5 * dimple);
            }

            // Antialiased outer edge, with the shadow showing beyond it.
            const auto coverage = 1.0 - smoothstep (skirtOuter - pixel, skirtOuter + pixel, r);
            const auto a = coverage + colour.a * (1.0 - coverage);
            colour = { body.r * coverage / std::max (a, 1.0e-9), body.g * coverage / std::max (a, 1.0e-9), body.b * coverage / std::max (a, 1.0e-9), a };
        }

        return colour;
    }
} // namespace

juce::Image drawKnob()
{
    constexpr int size = 1254;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto centre = (size - 1) * 0.5, radius = size * 0.5, pixel = 1.0 / radius;

    for (int py = 0; py < size; ++py)
    {
        for (int px = 0; px < size; ++px)
        {
            const auto c = knobPixel ((px - centre) / radius, (py - centre) / radius, pixel);
            pixels.setPixelColour (px, py, juce::Colour::fromRGBA (toByte (c.r), toByte (c.g), toByte (c.b), toByte (c.a)));
        }
    }

    return image;
}

namespace
{
    // The part of the plate the editor shows starts at (220, 100) and is 1100 x 900.
    constexpr double viewX = 220.0, viewY = 100.0, viewWidth = 1100.0, viewHeight = 900.0;

    /** The plate's colour at (x, y) in the full picture's pixels; the sparkle is that of the
        pixel (grainX, grainY) of whatever picture is being drawn. */
    juce::Colour coat (double x, double y, int64_t grainX, int64_t grainY)
    {
        // The light falls from above the shown part's top-left quarter.
        const auto lightX = viewX + viewWidth * 0.35, lightY = viewY - 250.0;
        const auto dx = (x - lightX) / viewWidth, dy = (y - lightY) / viewHeight;
        const auto falloff = 1.0 / (1.0 + 0.55 * (dx * dx + dy * dy));

        // Powder coat: fine sparkle over a soft orange-peel undulation.
        const auto peel = fractalNoise (x, y, 18.0, 4, 101) - 0.5;
        const auto grain = hash (grainX, grainY, 103) - 0.5;
        const auto speck = hash (grainX, grainY, 107) > 0.997 ? 0.05 : 0.0;
        const auto mottling = fractalNoise (x, y, 240.0, 2, 109) - 0.5;

        const auto v = 0.20 + 0.17 * falloff + 0.025 * peel + 0.035 * grain + speck + 0.03 * mottling;
        return juce::Colour::fromRGB (toByte (v * 0.97), toByte (v * 1.03), toByte (v * 0.99));
    }

    /** Runs rows (first, end) over 0..height, in bands spread over the processor's cores. */
    void forRowsInParallel (int height, const std::function<void (int, int)>& rows)
    {
        const auto workers = juce::jlimit (1, 16, juce::SystemStats::getNumCpus());
        const auto band = (height + workers - 1) / workers;

        if (workers == 1 || height < 64)
        {
            rows (0, height);
            return;
        }

        juce::ThreadPool pool (workers - 1);
        std::atomic<int> left { 0 };
        juce::WaitableEvent done;

        for (int first = band; first < height; first += band)
        {
            ++left;
            pool.addJob ([&rows, &left, &done, first, end = std::min (height, first + band)]
                         {
                             rows (first, end);

                             if (--left == 0)
                                 done.signal(); });
        }

        rows (0, std::min (height, band));
        done.wait();
    }
} // namespace

juce::Image drawBackground()
{
    constexpr int width = 1402, height = 1122;
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (x, y, coat (x, y, x, y));

    return image;
}

juce::Image drawBackgroundView (int width, int height)
{
    juce::Image image (juce::Image::RGB, std::max (width, 1), std::max (height, 1), false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto stepX = viewWidth / (double) image.getWidth(), stepY = viewHeight / (double) image.getHeight();

    // Each target pixel takes the coat at its centre; the sparkle is the target's own.
    forRowsInParallel (image.getHeight(), [&] (int first, int end)
                       {
                           for (int y = first; y < end; ++y)
                               for (int x = 0; x < image.getWidth(); ++x)
                                   pixels.setPixelColour (x, y, coat (viewX + ((double) x + 0.5) * stepX - 0.5, viewY + ((double) y + 0.5) * stepY - 0.5, x, y)); });

    return image;
}

juce::Image drawIcon (const juce::Image& knob, const juce::Image& background)
{
    constexpr int master = 512;
    juce::Image large (juce::Image::ARGB, master, master, true);
    {
        juce::Graphics g (large);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto plate = juce::Rectangle<float> (0.0f, 0.0f, (float) master, (float) master).reduced (master * 0.04f);
        juce::Path rounded;
        rounded.addRoundedRectangle (plate, master * 0.18f);

        g.saveState();
        g.reduceClipRegion (rounded);
        g.drawImage (background, plate, juce::RectanglePlacement::fillDestination);
        g.restoreState();
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (rounded, juce::PathStrokeType (master * 0.012f));

        // Four arcs, band 1 innermost, each swinging to its own side as the bands do.
        const auto centre = plate.getCentre();

        for (int band = 0; band < (int) bandColours.size(); ++band)
        {
            const auto radius = master * (0.255f + 0.045f * (float) band);
            const auto middle = juce::MathConstants<float>::pi * (band % 2 == 0 ? -0.25f : 0.25f);
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, middle - 0.55f, middle + 0.55f, true);
            g.setColour (bandColours[(size_t) band]);
            g.strokePath (arc, juce::PathStrokeType (master * 0.026f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.drawImage (knob, juce::Rectangle<float> (master * 0.43f, master * 0.43f).withCentre (centre));
    }

    return large;
}
} // namespace ostra::artwork
