/*
 * Builds one band's control strip. The constructor makes the five knobs from the knobPlaces table,
 * fills the two selectors with their choice captions, and ties every control to that band's
 * parameters through attachments; resized then puts the knobs at the table's fixed spots and the
 * selectors and buttons in rows below them; paint draws the rounded panel and its title.
 */
#include "BandPanel.h"

#include "../params/ParameterTable.h"
#include "KeyboardAccess.h"
#include "Palette.h"

namespace ostra
{
namespace
{
    // Entry k of knobPlaces gives knobs[k] both its parameter and its top-left corner, so the
    // table's order sets both, and the table needs at least as many entries as knobs has (five).
    struct KnobPlace
    {
        const ParameterDeclaration& parameter;
        int x, y;
    };

    // Three knobs in the first row, two in the second.
    constexpr KnobPlace knobPlaces[] = {
        { params::pan, 10, 32 },
        { params::depth, 104, 32 },
        { params::rate, 198, 32 },
        { params::phase, 54, 145 },
        { params::width, 152, 145 },
    };
} // namespace

BandPanel::BandPanel (juce::AudioProcessorValueTreeState& state, int index, juce::LookAndFeel& sharedLookAndFeel)
    : bandIndex (index)
{
    // Parameter IDs count bands from 1, so band index 0 uses the IDs of band 1.
    const auto n = bandIndex + 1;

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& parameter = knobPlaces[k].parameter;
        knobs[k] = std::make_unique<ParameterKnob> (state, bandParameterID (n, parameter), parameter.caption, sharedLookAndFeel);
        addAndMakeVisible (*knobs[k]);
    }

    // Item IDs start at 1 because a ComboBox keeps 0 for no selection.
    shapeBox.addItemList (itemCaptions (params::shape), 1);
    divisionBox.addItemList (itemCaptions (params::division), 1);

    for (auto* box : { &shapeBox, &divisionBox })
    {
        box->setLookAndFeel (&sharedLookAndFeel);
        box->setJustificationType (juce::Justification::centred);
    }

    shapeBox.setTextWhenNothingSelected (params::shape.caption);
    divisionBox.setTextWhenNothingSelected (params::division.caption);

    bypassButton.setLookAndFeel (&sharedLookAndFeel);
    soloButton.setLookAndFeel (&sharedLookAndFeel);

    addAndMakeVisible (shapeBox);
    addAndMakeVisible (divisionBox);
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (soloButton);

    using Attachment = juce::AudioProcessorValueTreeState;
    // The attachments come after the items are added, so the parameter's current value finds an
    // item to select.
    shapeAttachment = std::make_unique<Attachment::ComboBoxAttachment> (state, bandParameterID (n, params::shape), shapeBox);
    divisionAttachment = std::make_unique<Attachment::ComboBoxAttachment> (state, bandParameterID (n, params::division), divisionBox);
    bypassAttachment = std::make_unique<Attachment::ButtonAttachment> (state, bandParameterID (n, params::bypass), bypassButton);
    soloAttachment = std::make_unique<Attachment::ButtonAttachment> (state, bandParameterID (n, params::solo), soloButton);

    shapeBox.setTitle (controlTitle (state, bandParameterID (n, params::shape)));
    divisionBox.setTitle (controlTitle (state, bandParameterID (n, params::division)));
    bypassButton.setTitle (controlTitle (state, bandParameterID (n, params::bypass)));
    soloButton.setTitle (controlTitle (state, bandParameterID (n, params::solo)));

    for (auto* box : { &shapeBox, &divisionBox })
        makeKeyboardOperable (*box);

    for (auto* button : { &bypassButton, &soloButton })
        makeKeyboardOperable (*button);
}

juce::String BandPanel::title (int index)
{
    const char* names[] = { "SUB / LOW", "LOW MID", "HIGH MID" };
    // Any index outside 0 to 2 gets the last name; for example, index 1 gives "02  LOW MID" and
    // index 3 gives "04  AIR / HIGH".
    const auto* name = index >= 0 && index < 3 ? names[index] : "AIR / HIGH";
    return "0" + juce::String (index + 1) + "  " + name;
}

void BandPanel::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();

    g.setColour (bandPanelColour);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (bandPanelOutlineColour);
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);

    g.setColour (lightTextColour);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The title sits in an 18-pixel row starting at y = 7, above the first knob row at y = 32.
    g.drawText (title (bandIndex), 10, 7, getWidth() - 20, 18, juce::Justification::left, true);
}

void BandPanel::resized()
{
    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k]->setBounds (knobPlaces[k].x, knobPlaces[k].y, 88, 108);

    const auto w = getWidth();
    // Two buttons of width b with 12-pixel margins and a 6-pixel gap fill the width: for w = 290,
    // b = 130, and solo starts at 148.
    const auto b = (w - 30) / 2;
    shapeBox.setBounds (12, 264, w - 24, 24);
    divisionBox.setBounds (12, 297, w - 24, 24);
    bypassButton.setBounds (12, 333, b, 25);
    soloButton.setBounds (b + 18, 333, b, 25);
}
} // namespace ostra
