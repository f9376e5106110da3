/*
 * Checks the standalone app's state-file helpers against a scratch folder tree. The tree covers
 * where factory presets are found relative to the executable, which folder the load and save
 * dialogs open in, how a chosen name gains the state extension, and how loading a file that is not
 * a state reports it. Each test builds its own files under root, which SetUp creates and TearDown
 * deletes.
 */
#include "standalone/StateFiles.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace ostra::test
{
namespace
{
    struct StateFilesFixture : ::testing::Test
    {
        // Only supplies a unique path; SetUp turns that path into the directory that root names.
        juce::TemporaryFile scratch;
        juce::File root = scratch.getFile();

        void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
        void TearDown() override { root.deleteRecursively(); }

        // Creates the parent folders of path under root but never the file itself, so the returned
        // File may not exist; mine below relies on that.
        juce::File make (const juce::String& path)
        {
            const auto f = root.getChildFile (path);
            EXPECT_TRUE (f.getParentDirectory().createDirectory());
            return f;
        }
    };
} // namespace

TEST_F (StateFilesFixture, FactoryPresetsAreFoundInstalledOrInTheBuild)
{
    struct Layout
    {
        const char* executable;
        const char* presets; ///< nullptr: none there
    };

    // Installed, per-user, Windows and build-tree layouts each map an executable to a presets
    // folder; the last row has none and must yield an empty File.
    const Layout layouts[] = {
        { "usr/bin/ostra-tolvane", "usr/share/ostra-tolvane/presets" },
        { "home/.local/bin/ostra-tolvane", "home/.local/share/ostra-tolvane/presets" },
        { "Program Files/Ostra Tolvane/Ostra Tolvane.exe", "Program Files/Ostra Tolvane/Presets" },
        { "build/OstraTolvane_artefacts/Release/Standalone/Ostra Tolvane", "build/presets/states" },
        { "elsewhere/bin/Ostra Tolvane", nullptr },
    };

    // Folders made by earlier rows stay on disk, so the last row also shows the lookup starts from
    // the executable's own location rather than taking any presets folder under root.
    for (const auto& layout : layouts)
    {
        const auto executable = make (layout.executable);

        if (layout.presets != nullptr)
        {
            ASSERT_TRUE (root.getChildFile (layout.presets).createDirectory());
        }

        const auto found = stateFiles::factoryPresetsFolder (executable);
        EXPECT_EQ (found, layout.presets != nullptr ? root.getChildFile (layout.presets) : juce::File()) << layout.executable;
    }
}

TEST_F (StateFilesFixture, DialogsStartWhereTheStatesAreAndSavingAddsTheExtension)
{
    const auto presets = make ("presets/states/x").getParentDirectory();
    ASSERT_TRUE (presets.createDirectory());
    const auto documents = make ("Documents/x").getParentDirectory();
    const auto mine = make ("mine/Warm.ostrastate");

    // Loading: a new user starts in the factory presets; afterwards where the last state was.
    EXPECT_EQ (stateFiles::loadDialogStart ({}, presets, documents), presets);
    EXPECT_EQ (stateFiles::loadDialogStart ({}, {}, documents), documents);
    // Only mine's folder exists, not the file, and that is enough to start there; in the next case
    // the folder is gone too, so the dialog falls back to the presets.
    EXPECT_EQ (stateFiles::loadDialogStart (mine, presets, documents), mine.getParentDirectory());
    EXPECT_EQ (stateFiles::loadDialogStart (root.getChildFile ("gone/Old.ostrastate"), presets, documents), presets);

    // Saving: in documents, unless the user's own state was the last; never over a preset.
    EXPECT_EQ (stateFiles::saveSuggestion ({}, presets, documents), documents.getChildFile ("My state.ostrastate"));
    // A preset as the last state keeps its name but moves to documents, so a save never lands
    // among the presets.
    EXPECT_EQ (stateFiles::saveSuggestion (presets.getChildFile ("Vocal Air.ostrastate"), presets, documents), documents.getChildFile ("Vocal Air.ostrastate"));
    EXPECT_EQ (stateFiles::saveSuggestion (mine, presets, documents), mine);

    struct Case
    {
        const char* chosen;
        const char* saved;
    };

    // The extension is added unless the name already ends with it in any case; another dot or
    // extension does not count, so "v1.2" gives "v1.2.ostrastate".
    for (const auto& c : { Case { "Mix A", "Mix A.ostrastate" }, Case { "Mix A.ostrastate", "Mix A.ostrastate" }, Case { "Mix A.OSTRASTATE", "Mix A.OSTRASTATE" }, Case { "v1.2", "v1.2.ostrastate" }, Case { "notes.txt", "notes.txt.ostrastate" } })
        EXPECT_EQ (stateFiles::withExtension (documents.getChildFile (c.chosen)), documents.getChildFile (c.saved)) << c.chosen;

    EXPECT_EQ (stateFiles::withExtension ({}), juce::File()) << "a cancelled dialog stays cancelled";

    // The dialog warns about the name as typed; a name it completed needs a question of its own.
    ASSERT_TRUE (documents.getChildFile ("Mix B.ostrastate").replaceWithText ("kept"));
    // "Mix B" is completed to "Mix B.ostrastate", which exists, so the dialog's warning about the
    // typed name never covered it; the full name was warned about, and "Mix C" replaces nothing.
    EXPECT_TRUE (stateFiles::replacesUnasked (documents.getChildFile ("Mix B")));
    EXPECT_FALSE (stateFiles::replacesUnasked (documents.getChildFile ("Mix B.ostrastate")));
    EXPECT_FALSE (stateFiles::replacesUnasked (documents.getChildFile ("Mix C")));
}

TEST_F (StateFilesFixture, AFileThatIsNotAStateChangesNothingAndSaysWhy)
{
    ProcessorHarness source, target;
    source.set ("b2Width", 150.0f);
    source.set ("output", -6.0f);
    juce::MemoryBlock blob;
    source.processor.getStateInformation (blob);

    const auto good = make ("Wide.ostrastate");
    ASSERT_TRUE (good.replaceWithData (blob.getData(), blob.getSize()));
    const auto text = make ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a state at all"));
    const auto empty = make ("empty.ostrastate");
    ASSERT_TRUE (empty.create().wasOk());

    // Another processor's state: JUCE's wrapper around XML with another root.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPluginState"), foreign);
    const auto other = make ("Other.ostrastate");
    ASSERT_TRUE (other.replaceWithData (foreign.getData(), foreign.getSize()));

    target.set ("b2Width", 80.0f);

    // Plain text, an empty file, a foreign root, a missing file and a directory must each quote
    // the name and leave b2Width at 80.
    for (const auto& bad : { text, empty, other, root.getChildFile ("missing.ostrastate"), root })
    {
        const auto problem = stateFiles::load (target.processor, bad);
        EXPECT_TRUE (problem.contains ("\"" + bad.getFileName() + "\"")) << problem;
        EXPECT_TRUE (problem.contains ("nothing was changed")) << problem;
        EXPECT_FLOAT_EQ (target.get ("b2Width"), 80.0f) << bad.getFileName();
    }

    EXPECT_EQ (stateFiles::load (target.processor, text), "\"notes.txt\" is not a saved state of Ostra Tolvane; nothing was changed.");
    // Success is the empty string, after which both values saved from source are in place.
    EXPECT_EQ (stateFiles::load (target.processor, good), juce::String());
    EXPECT_FLOAT_EQ (target.get ("b2Width"), 150.0f);
    EXPECT_FLOAT_EQ (target.get ("output"), -6.0f);

    EXPECT_EQ (stateFiles::windowTitle (good), "Wide - Ostra Tolvane");
    EXPECT_EQ (stateFiles::windowTitle ({}), "Ostra Tolvane");
}
} // namespace ostra::test
