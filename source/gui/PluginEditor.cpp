/*
 * Builds the plugin window. It places the crossover display, one BandPanel per band, two global
 * knobs and three buttons on a 1280 by 900 design, and paints the plate behind them from a cached
 * image. The zoom is a percentage kept in zoomMemory; zoomedBounds turns it into the window size.
 * resized either scales the children as wholes (at that size) or scales only their bounds (at a
 * size the host chose). The zoom changes through a right-click menu or the command modifier with
 * plus or minus, and a 20 Hz timer keeps the display's no-audio notice current.
 */
#include "PluginEditor.h"

#include "../PluginProcessor.h"
#include "../standalone/AudioDeviceStatus.h"
#include "ArtworkPainter.h"
#include "KeyboardAccess.h"
#include "Palette.h"

namespace ostra
{
namespace
{
    /** Arial where it is installed; elsewhere Liberation Sans, which has Arial's metrics. */
    const juce::String& engravingTypeface()
    {
        // The font is chosen once per process: Arial if installed, otherwise Liberation Sans if
        // installed, otherwise still the name Arial.
        static const juce::String name = []
        {
            const auto installed = juce::Font::findAllTypefaceNames();
            return installed.contains ("Arial") || ! installed.contains ("Liberation Sans") ? juce::String ("Arial") : juce::String ("Liberation Sans");
        }();

        return name;
    }

    void drawScrew (juce::Graphics& g, float cx, float cy)
    {
        g.setColour (screwHeadColour);
        g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
        g.setColour (screwRimColour);
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.0f);
        // The slot runs from lower left to upper right across the 12-pixel head.
        g.drawLine (cx - 4.0f, cy + 1.0f, cx + 4.0f, cy - 1.0f, 1.0f);
    }

    // Every bound in resized and paintPlate is in this space, and a zoom of 100 % makes the window
    // exactly this size.
    constexpr int designWidth = 1280, designHeight = 900;
} // namespace

PluginEditor::PluginEditor (PluginProcessor& p, const Artwork& artwork, std::unique_ptr<ZoomMemory> memory)
    : juce::AudioProcessorEditor (p), lookAndFeel (artwork.knob), crossoverDisplay (p), zoomMemory (memory != nullptr ? std::move (memory) : ZoomMemory::forUser (p.wrapperType))
{
    backgroundImage = artwork.background.decode();

    creditsButton.setColour (juce::TextButton::buttonColourId, inkColour);
    creditsButton.setColour (juce::TextButton::textColourOffId, lightTextColour);
    // The box is asynchronous with no callback, so clicking it never blocks the message thread.
    creditsButton.onClick = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Ostra CREDITS", creditsText(), {}, nullptr, nullptr);
    };
    addAndMakeVisible (creditsButton);

    // This is cleared again in the destructor, so no child keeps pointing at the lookAndFeel
    // member once it is gone.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (crossoverDisplay);

    // The plate covers the editor, so nothing beneath it need be painted; the display draws the
    // plate beneath itself, so its repaints leave the editor alone.
    setOpaque (true);
    // The display paints this plate beneath itself, so the editor never needs to repaint behind
    // it.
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

    syncButton.setTitle (controlTitle (p.apvts, params::sync.id));
    lowMonoButton.setTitle (controlTitle (p.apvts, params::lowMono.id));
    creditsButton.setTitle ("Credits");

    // The three buttons get Space and Tab handling. The knobs take their keys in KnobSlider.
    for (auto* button : std::initializer_list<juce::Button*> { &creditsButton, &syncButton, &lowMonoButton })
        makeKeyboardOperable (*button);

    // Tab reads the plate as a person does: the band strips left to right, then the footer left
    // to right (the CREDITS button sits lower than the knobs beside it).
    {
        // Focus orders start at 1. For example, with four panels the panels take 1 to 4 and the
        // footer's controls take 5 to 9.
        int order = 0;

        for (auto& panel : bandPanels)
            panel->setExplicitFocusOrder (++order);

        for (auto* c : std::initializer_list<juce::Component*> { &creditsButton, globalKnobs[0].get(), globalKnobs[1].get(), &syncButton, &lowMonoButton })
            c->setExplicitFocusOrder (++order);
    }

    // A right click on a band strip's plate is one on the panel too.
    for (auto& panel : bandPanels)
        panel->addMouseListener (this, false);

    // Only the standalone app owns an audio device. In a host the check stays empty and the timer
    // clears the notice.
    if (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        setAudioRunningCheck (standaloneAudioRunning());

    // The zoom is recalled before setSize, so the first resized already sees the zoomed size.
    zoomPercent = zoomMemory->recall();
    setSize (zoomedBounds().getWidth(), zoomedBounds().getHeight());
    startTimerHz (20);
}

PluginEditor::~PluginEditor()
{
    // keysListenedAt is a safe pointer, so a top-level component that has already been deleted is
    // skipped.
    if (keysListenedAt != nullptr)
        keysListenedAt->removeKeyListener (&zoomKeys);

    setLookAndFeel (nullptr);
}

juce::String PluginEditor::creditsText()
{
    // The version macro is pasted into the first literal at compile time, and the lines are joined
    // with newlines.
    return juce::StringArray ({ "Ostra Tolvane v" OSTRA_VERSION_STRING,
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
    // A light copy is drawn 1 pixel right and 2 pixels down, then the dark text over it, so a
    // light edge shows below and to the right like a cut.
    g.setColour (engravingLightColour);
    g.drawText (text, x + 1, y + 2, w, h, juce::Justification::left, true);
    g.setColour (engravingColour);
    g.drawText (text, x, y, w, h, juce::Justification::left, true);
}

juce::Rectangle<int> PluginEditor::zoomedBounds() const noexcept
{
    // For example, 125 % gives 1600 by 1125 and 110 % gives 1408 by 990.
    return { juce::roundToInt ((float) designWidth * (float) zoomPercent / 100.0f), juce::roundToInt ((float) designHeight * (float) zoomPercent / 100.0f) };
}

bool PluginEditor::isAtZoomedSize() const noexcept
{
    // The comparison is exact, so any size a host imposes, even one pixel off, counts as not
    // zoomed.
    return getLocalBounds() == zoomedBounds();
}

const juce::Image& PluginEditor::plate (float deviceScale)
{
    // The plate is built at device pixels and rebuilt only when that pixel size or the layout size
    // changes. For example, a 1600x1125 window at scale 2 gives a 3200x2250 image at 2.5 pixels
    // per point. max keeps the image at least 1x1 for an empty window.
    const auto width = std::max (juce::roundToInt ((float) getWidth() * deviceScale), 1);
    const auto height = std::max (juce::roundToInt ((float) getHeight() * deviceScale), 1);
    const auto zoomed = isAtZoomedSize();
    // At the zoomed size the plate is laid out in design coordinates and scaled; at a host's size
    // it is laid out at the window's own size.
    const auto layoutWidth = zoomed ? designWidth : getWidth(), layoutHeight = zoomed ? designHeight : getHeight();

    if (plateImage.getWidth() != width || plateImage.getHeight() != height || plateLayout != juce::Point<int> (layoutWidth, layoutHeight))
    {
        // Opaque everywhere (it starts with a flat fill): without an alpha channel it is copied
        // rather than blended, and drawing into it gives the same colours.
        plateImage = juce::Image (juce::Image::RGB, width, height, true);
        plateLayout = { layoutWidth, layoutHeight };
        const auto pixelsPerPoint = juce::Point<float> ((float) width / (float) std::max (layoutWidth, 1), (float) height / (float) std::max (layoutHeight, 1));
        // The float comparison is exact, so only a plate at exactly one pixel per point counts as
        // the picture's own resolution.
        const auto ownResolution = pixelsPerPoint == juce::Point<float> (1.0f, 1.0f);

        // Zoomed to anything but the picture's own resolution, the background is drawn afresh
        // at the plate's pixels rather than enlarged.
        const auto drawnAfresh = zoomed && ! ownResolution && backgroundImage.isValid();

        // When the background view is drawn at the plate's pixels, paintPlate skips the fill and
        // picture and adds only the frame, lettering, footer and screws.
        if (drawnAfresh)
            plateImage = artwork::drawBackgroundView (width, height);

        juce::Graphics g (plateImage);
        g.addTransform (juce::AffineTransform::scale (pixelsPerPoint.x, pixelsPerPoint.y));
        paintPlate (g, layoutWidth, layoutHeight, ! drawnAfresh);
    }

    return plateImage;
}

void PluginEditor::paint (juce::Graphics& g)
{
    windowColormap.noteWindowOf (*this);
    paintBackdrop (g);
}

void PluginEditor::paintBackdrop (juce::Graphics& g)
{
    // Asking for the context's physical scale makes the plate match the device pixels it lands on.
    const auto& image = plate (g.getInternalContext().getPhysicalPixelScaleFactor());

    // One plate pixel to each device pixel: a plain copy.
    juce::Graphics::ScopedSaveState saved (g);
    // The plate already has one pixel per device pixel, so low-quality resampling gives a plain
    // copy. For example, 3200 pixels drawn over 1600 points scale by 0.5.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(), (float) getHeight() / (float) image.getHeight()));
}

void PluginEditor::paintPlate (juce::Graphics& g, int width, int height, bool withBackground) const
{
    if (withBackground)
    {
        g.fillAll (plateColour);

        if (backgroundImage.isValid())
            g.drawImage (backgroundImage, 0, 0, width, height, 220, 100, 1100, 900, false);
    }

    g.setColour (plateFrameColour);
    g.drawRect (juce::Rectangle<int> (width, height).reduced (2), 2);

    // The lettering and footer sit at fixed layout coordinates. Only the screws follow width and
    // height, so they stay in the corners.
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
    g.setColour (footerColour);
    g.fillRoundedRectangle (footer, 4.0f);
    g.setColour (footerOutlineColour);
    g.drawRoundedRectangle (footer, 4.0f, 1.0f);

    const auto w = (float) width, h = (float) height;
    drawScrew (g, 13.0f, 13.0f);
    drawScrew (g, w - 13.0f, 13.0f);
    drawScrew (g, 13.0f, h - 13.0f);
    drawScrew (g, w - 13.0f, h - 13.0f);
}

void PluginEditor::resized()
{
    // At the zoomed size every child keeps its design bounds and is scaled as a whole, so text,
    // knobs and lines are drawn at the zoomed resolution; at a size a host imposes the bounds
    // are scaled and the drawing keeps its pixel sizes.
    const auto zoomed = isAtZoomedSize();
    // For example, a host imposing 1920 by 1350 gives sx = sy = 1.5, and the display's bounds
    // become 33, 138, 1854, 308 with no transform.
    const auto sx = zoomed ? 1.0f : (float) getWidth() / (float) designWidth;
    const auto sy = zoomed ? 1.0f : (float) getHeight() / (float) designHeight;
    const auto transform = zoomed ? juce::AffineTransform::scale ((float) zoomPercent / 100.0f) : juce::AffineTransform();

    auto place = [sx, sy, &transform] (juce::Component& c, int x, int y, int w, int h)
    {
        // At 125 % the display keeps its 1236x205 bounds, and the transform draws them 1.25 times
        // larger, positions included.
        c.setTransform (transform);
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

void PluginEditor::setZoom (int percent)
{
    // A percent that is not a listed choice changes nothing, not even the memory.
    if (! zoom::isChoice (percent))
        return;

    // The choice is remembered even when the window is already at that zoom.
    zoomMemory->remember (percent);

    if (percent == zoomPercent && isAtZoomedSize())
        return;

    zoomPercent = percent;
    const auto size = zoomedBounds();

    // Same size, another zoom (a host had imposed it): lay out again all the same.
    if (getLocalBounds() == size)
        resized();
    else
        setSize (size.getWidth(), size.getHeight());

    // The plate's layout may have changed even when its size did not, so the whole editor is
    // redrawn.
    repaint();
}

juce::PopupMenu PluginEditor::zoomMenu()
{
    juce::PopupMenu menu;
    // An item chosen after the editor is gone does nothing, because the safe pointer is then null.
    juce::Component::SafePointer<PluginEditor> editor (this);

    for (const auto percent : zoom::choices)
        menu.addItem (zoom::caption (percent), true, percent == zoomPercent, [editor, percent]
                      {
                          if (editor != nullptr)
                              editor->setZoom (percent); });

    return menu;
}

void PluginEditor::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the band panels arrive here too, because the constructor listens to them.
    if (! event.mods.isPopupMenu())
        return;

    zoomMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}

bool PluginEditor::handleWindowKey (const juce::KeyPress& key)
{
    // Zoom keys are tried first, so the command modifier with plus or minus never reaches Tab
    // handling.
    if (handleZoomKey (key))
        return true;

    // JUCE moves the focus on Tab only from a control that has it: from nowhere in the window,
    // Tab goes to the first control and Shift + Tab to the last.
    if (key.getKeyCode() != juce::KeyPress::tabKey || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != getTopLevelComponent())
        return false;

    // The traverser lists the controls in focus order, so front and back are the first and last
    // Tab stops.
    const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);

    if (controls.empty())
        return false;

    (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

bool PluginEditor::handleZoomKey (const juce::KeyPress& key)
{
    // Only keys with the command modifier count as zoom keys.
    if (! key.getModifiers().isCommandDown())
        return false;

    const auto c = key.getTextCharacter();
    const auto code = key.getKeyCode();
    // Both the typed character and the key code are checked, and '=' counts as plus, so plus works
    // whether or not Shift is held.
    const auto larger = c == '+' || c == '=' || code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd;
    const auto smaller = c == '-' || code == '-' || code == juce::KeyPress::numberPadSubtract;

    if (! larger && ! smaller)
        return false;

    setZoom (zoom::stepped (zoomPercent, larger ? 1 : -1));
    return true;
}

void PluginEditor::parentHierarchyChanged()
{
    // Zoom keys pressed anywhere in the window reach its top-level component at last.
    auto* top = getTopLevelComponent();

    // A re-parent that leaves the same top-level component changes nothing, so the listener is
    // never added twice.
    if (top == keysListenedAt.getComponent())
        return;

    if (keysListenedAt != nullptr)
        keysListenedAt->removeKeyListener (&zoomKeys);

    keysListenedAt = top;
    top->addKeyListener (&zoomKeys);
}

void PluginEditor::setAudioRunningCheck (std::function<bool()> check)
{
    audioRunning = std::move (check);
    // Running the check at once sets the notice without waiting for the first timer tick.
    timerCallback();
}

void PluginEditor::timerCallback()
{
    // A failing check shows noAudioDeviceNotice and a passing one clears it; with no check the
    // notice is always cleared.
    if (audioRunning)
        crossoverDisplay.setNotice (audioRunning() ? juce::String() : juce::String (noAudioDeviceNotice));
    else
        crossoverDisplay.setNotice ({});
}
} // namespace ostra
