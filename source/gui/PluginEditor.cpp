#include "PluginEditor.h"

#include "../PluginProcessor.h"
#include "Palette.h"

namespace ostra
{
namespace
{
    /** Arial where it is installed; elsewhere Liberation Sans, which has Arial's metrics. */
    const juce::String& engravingTypeface()
    {
        static const juce::String name = []
        {
            const auto installed = juce::Font::findAllTypefaceNames();
            return installed.contains ("Arial") || ! installed.contains ("Liberation Sans") ? juce::String ("Arial") : juce::String ("Liberation Sans");
        }();

        return name;
    }

    void drawScrew (juce::Graphics& g, float cx, float cy)
    {
        g.setColour (juce::Colour (0xff161a18));
        g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xff858a84));
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.0f);
        g.drawLine (cx - 4.0f, cy + 1.0f, cx + 4.0f, cy - 1.0f, 1.0f);
    }
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p, const Artwork& artwork)
    : juce::AudioProcessorEditor (p), lookAndFeel (artwork.knob), crossoverDisplay (p)
{
    backgroundImage = artwork.background.decode();

    creditsButton.setColour (juce::TextButton::buttonColourId, inkColour);
    creditsButton.setColour (juce::TextButton::textColourOffId, lightTextColour);
    creditsButton.onClick = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Ostra CREDITS", creditsText(), {}, nullptr, nullptr);
    };
    addAndMakeVisible (creditsButton);

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (crossoverDisplay);

    // The plate covers the editor, so nothing beneath it need be painted; the display draws the
    // plate beneath itself, so its repaints leave the editor alone.
    setOpaque (true);
    crossoverDisplay.setBackdrop ([this] (juce::Graphics& g)
                                  { paintBackdrop (g); });

    for (int i = 0; i < numBands; ++i)
    {
        bandPanels[(size_t) i] = std::make_unique<BandPanel> (p.apvts, i, lookAndFeel);
        addAndMakeVisible (*bandPanels[(size_t) i]);
    }

    globalKnobs[0] = std::make_unique<ParameterKnob> (p.apvts, params::mix.id, params::mix.caption, lookAndFeel);
    globalKnobs[1] = std::make_unique<ParameterKnob> (p.apvts, params::output.id, params::output.caption, lookAndFeel);
    addAndMakeVisible (*globalKnobs[0]);
    addAndMakeVisible (*globalKnobs[1]);

    syncButton.setLookAndFeel (&lookAndFeel);
    lowMonoButton.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (syncButton);
    addAndMakeVisible (lowMonoButton);

    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, params::sync.id, syncButton);
    lowMonoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (p.apvts, params::lowMono.id, lowMonoButton);

    setSize (1280, 900);
    startTimerHz (20);
}

PluginEditor::~PluginEditor()
{
    setLookAndFeel (nullptr);
}

juce::String PluginEditor::creditsText()
{
    return juce::StringArray ({ "Ostra Tolvane v0.1.1",
                                "A Halden plugin product",
                                "",
                                "Created by Halden Studio",
                                "Artist: Halden Studio",
                                "Halden Studio",
                                "6 September 2026",
                                "",
                                "Listen to my music, explore the Halden catalogue, and follow future releases at:",
                                "https://halden.studio/ostra-tolvane" })
        .joinIntoString ("\n");
}

void PluginEditor::drawEngravedText (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h, float size) const
{
    g.setFont (juce::Font (engravingTypeface(), size, juce::Font::bold));
    g.setColour (juce::Colour (0xff999e95));
    g.drawText (text, x + 1, y + 2, w, h, juce::Justification::left, true);
    g.setColour (juce::Colour (0xff101410));
    g.drawText (text, x, y, w, h, juce::Justification::left, true);
}

const juce::Image& PluginEditor::plate()
{
    if (plateImage.getWidth() != getWidth() || plateImage.getHeight() != getHeight())
    {
        // Opaque everywhere (it starts with a flat fill): without an alpha channel it is copied
        // rather than blended, and drawing into it gives the same colours.
        plateImage = juce::Image (juce::Image::RGB, std::max (getWidth(), 1), std::max (getHeight(), 1), true);
        juce::Graphics g (plateImage);
        paintPlate (g);
    }

    return plateImage;
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.drawImageAt (plate(), 0, 0);
}

void PluginEditor::paintBackdrop (juce::Graphics& g)
{
    g.drawImageAt (plate(), 0, 0);
}

void PluginEditor::paintPlate (juce::Graphics& g) const
{
    g.fillAll (juce::Colour (0xff424743));

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 220, 100, 1100, 900, false);

    g.setColour (juce::Colours::white.withAlpha (0.24f));
    g.drawRect (getLocalBounds().reduced (2), 2);

    drawEngravedText (g, "Ostra", 26, 14, 210, 52, 49.0f);
    drawEngravedText (g, "Tolvane", 252, 23, 360, 40, 27.0f);

    g.setColour (inkColour);
    g.setFont (juce::Font (10.0f));
    g.drawText ("FOUR-BAND STEREO MOTION PROCESSOR", 254, 58, 390, 16, juce::Justification::left, true);

    drawEngravedText (g, "Halden", 30, 755, 290, 66, 56.0f);
    g.setFont (juce::Font (19.0f));
    g.setColour (inkColour);
    g.drawText ("plugin product", 33, 821, 220, 28, juce::Justification::left, true);

    const juce::Rectangle<float> footer (666.0f, 717.0f, 580.0f, 153.0f);
    g.setColour (juce::Colour (0xed121a17));
    g.fillRoundedRectangle (footer, 4.0f);
    g.setColour (juce::Colour (0xff72786f));
    g.drawRoundedRectangle (footer, 4.0f, 1.0f);

    const auto w = (float) getWidth(), h = (float) getHeight();
    drawScrew (g, 13.0f, 13.0f);
    drawScrew (g, w - 13.0f, 13.0f);
    drawScrew (g, 13.0f, h - 13.0f);
    drawScrew (g, w - 13.0f, h - 13.0f);
}

void PluginEditor::resized()
{
    const auto sx = (float) getWidth() / 1280.0f;
    const auto sy = (float) getHeight() / 900.0f;

    auto place = [sx, sy] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (juce::roundToInt ((float) x * sx), juce::roundToInt ((float) y * sy), juce::roundToInt ((float) w * sx), juce::roundToInt ((float) h * sy));
    };

    place (crossoverDisplay, 22, 92, 1236, 205);

    for (int i = 0; i < numBands; ++i)
        place (*bandPanels[(size_t) i], 22 + 309 * i, 315, 294, 372);

    place (*globalKnobs[0], 704, 724, 112, 132);
    place (*globalKnobs[1], 884, 724, 112, 132);
    place (creditsButton, 368, 795, 180, 34);
    place (syncButton, 1093, 742, 147, 35);
    place (lowMonoButton, 1093, 786, 147, 35);
}

void PluginEditor::timerCallback()
{
    repaint (0, 0, getWidth(), 82);
}
} // namespace ostra
