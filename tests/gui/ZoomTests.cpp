#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    /** A settings file in a folder of its own, gone with the fixture. */
    struct ZoomFixture : ::testing::Test
    {
        juce::TemporaryFile folder;
        juce::File file;
        ProcessorHarness h;

        void SetUp() override
        {
            ASSERT_TRUE (folder.getFile().createDirectory());
            file = folder.getFile().getChildFile ("editor.settings");
        }

        void TearDown() override { folder.getFile().deleteRecursively(); }

        std::unique_ptr<PluginEditor> openEditor() { return std::make_unique<PluginEditor> (h.processor, Artwork::embedded(), ZoomMemory::inFile (file)); }
    };

    /** Where a child of the editor lies on the editor, in its pixels. */
    juce::Rectangle<int> placeOf (PluginEditor& editor, juce::Component& child)
    {
        return editor.getLocalArea (&child, child.getLocalBounds());
    }
} // namespace

TEST_F (ZoomFixture, TheChoiceIsKeptInTheSettingsFileAndAnythingElseThereStays)
{
    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 100); // no file yet
    ZoomMemory::inFile (file)->remember (150);
    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 150);

    {
        // Edited by hand, or by a later version: a size that is no choice opens at 100 %.
        juce::PropertiesFile settings (file, {});
        settings.setValue ("zoom", 130);
        settings.setValue ("something else", "kept");
    }

    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 100);
    ZoomMemory::inFile (file)->remember (75);
    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 75);
    EXPECT_EQ (juce::PropertiesFile (file, {}).getValue ("something else"), "kept");

    ASSERT_TRUE (file.replaceWithText ("not a settings file"));
    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 100);

    // A new editor opens at the size kept; a choice made in it is kept for the next one.
    ZoomMemory::inFile (file)->remember (125);
    auto editor = openEditor();
    EXPECT_EQ (editor->zoom(), 125);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1600, 1125));
    editor->setZoom (200);
    editor.reset();
    EXPECT_EQ (openEditor()->getBounds(), juce::Rectangle<int> (2560, 1800));
}

TEST_F (ZoomFixture, ByDefaultTheUsersConfigurationFolderKeepsIt)
{
    // The tests' HOME is a folder of their own (TestMain).
    const auto usersFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ostra Tolvane/editor.settings");
    ASSERT_TRUE (usersFile.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    usersFile.deleteFile();

    PluginEditor (h.processor).setZoom (150);
    EXPECT_TRUE (usersFile.existsAsFile());
    EXPECT_EQ (PluginEditor (h.processor).zoom(), 150);
    usersFile.deleteFile();
}

TEST_F (ZoomFixture, TheLayoutIsTheSameAtEverySizeAndAHostsSizeStillScalesIt)
{
    for (const auto percent : zoom::choices)
    {
        SCOPED_TRACE (percent);
        PluginEditor editor (h.processor, Artwork::embedded(), ZoomMemory::fixed (percent));
        const auto z = (float) percent / 100.0f;
        auto scaled = [z] (int x, int y, int w, int ht)
        { return juce::Rectangle<float> ((float) x, (float) y, (float) w, (float) ht).transformedBy (juce::AffineTransform::scale (z)).getSmallestIntegerContainer(); };

        EXPECT_EQ (editor.getBounds(), scaled (0, 0, 1280, 900));
        EXPECT_EQ (placeOf (editor, editor.crossoverDisplay), scaled (22, 92, 1236, 205));
        EXPECT_EQ (placeOf (editor, *editor.bandPanels[2]), scaled (640, 315, 294, 372));
        EXPECT_EQ (placeOf (editor, *editor.bandPanels[3]->knobs[4]), scaled (949 + 152, 315 + 145, 88, 108));
        EXPECT_EQ (placeOf (editor, editor.lowMonoButton), scaled (1093, 786, 147, 35));

        // The children keep their design size: what they draw is scaled as a whole.
        EXPECT_EQ (editor.crossoverDisplay.getLocalBounds(), juce::Rectangle<int> (1236, 205));
    }

    // A host that imposes another size gets the layout scaled, as at 100 %.
    PluginEditor editor (h.processor, Artwork::embedded(), ZoomMemory::fixed (150));
    editor.setSize (640, 450);
    EXPECT_EQ (placeOf (editor, editor.syncButton), juce::Rectangle<int> (546, 371, 74, 18));
    EXPECT_EQ (placeOf (editor, editor.crossoverDisplay), juce::Rectangle<int> (11, 46, 618, 102));
    EXPECT_TRUE (editor.crossoverDisplay.getTransform().isIdentity());
}

TEST_F (ZoomFixture, AHostsScaleMultipliesTheZoom)
{
    // A host scaling the editor by 2 (a high-DPI screen) at 100 % draws what 200 % draws: the
    // plate, text and knobs at the device's pixels, not enlarged.
    PluginEditor at100 (h.processor, Artwork::embedded(), ZoomMemory::fixed (100));
    PluginEditor at200 (h.processor, Artwork::embedded(), ZoomMemory::fixed (200));
    const auto scaledByHost = at100.createComponentSnapshot (at100.getLocalBounds(), true, 2.0f);
    const auto zoomed = at200.createComponentSnapshot (at200.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (scaledByHost.getBounds(), zoomed.getBounds());

    int differing = 0;
    for (int y = 0; y < zoomed.getHeight(); ++y)
        for (int x = 0; x < zoomed.getWidth(); ++x)
            differing += scaledByHost.getPixelAt (x, y) != zoomed.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);

    // And the size a host sees is the product.
    at200.setScaleFactor (1.5f);
    EXPECT_EQ (at200.getBoundsInParent(), juce::Rectangle<int> (3840, 2700));
}

TEST_F (ZoomFixture, TheMenuAndTheKeysStepThroughTheSizes)
{
    auto editor = openEditor();
    const auto ctrl = juce::ModifierKeys::commandModifier;

    struct Step
    {
        juce::KeyPress key;
        bool handled;
        int zoom;
    };

    const Step steps[] = {
        { juce::KeyPress ('+', ctrl, '+'), true, 125 },
        { juce::KeyPress ('=', ctrl, '='), true, 150 }, // the plus key without Shift
        { juce::KeyPress (juce::KeyPress::numberPadAdd, ctrl, 0), true, 200 },
        { juce::KeyPress ('+', ctrl, '+'), true, 200 }, // the largest stays
        { juce::KeyPress ('+', {}, '+'), false, 200 }, // without Ctrl the key is not ours
        { juce::KeyPress ('-', ctrl, '-'), true, 150 },
        { juce::KeyPress (juce::KeyPress::numberPadSubtract, ctrl, 0), true, 125 },
        { juce::KeyPress ('-', ctrl, '-'), true, 100 },
        { juce::KeyPress ('-', ctrl, '-'), true, 75 },
        { juce::KeyPress ('-', ctrl, '-'), true, 75 }, // the smallest stays
        { juce::KeyPress ('a', ctrl, 'a'), false, 75 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key.getTextDescription());
        EXPECT_EQ (editor->handleZoomKey (step.key), step.handled);
        EXPECT_EQ (editor->zoom(), step.zoom);
        EXPECT_EQ (editor->getWidth(), 1280 * step.zoom / 100);
    }

    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 75);

    // The menu: every size, the current one ticked; picking one sets it.
    juce::StringArray items, ticked;
    std::function<void()> pick150;

    const auto menu = editor->zoomMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        items.add (it.getItem().text);

        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);

        if (it.getItem().text == "150 %")
            pick150 = it.getItem().action;
    }

    EXPECT_EQ (items.joinIntoString ("|"), "75 %|100 %|125 %|150 %|200 %");
    EXPECT_EQ (ticked.joinIntoString ("|"), "75 %");
    ASSERT_TRUE (pick150 != nullptr);
    pick150();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1920, 1350));
    EXPECT_EQ (ZoomMemory::inFile (file)->recall(), 150);
}
} // namespace ostra::test
