/*
 * Runs the ostra command-line tool through CliFixture::run and checks each subcommand end to end:
 * option parsing and help text, render output against hostRender, factory presets, clamping with
 * and without --strict, the levels CSV, the parameter list, state files, bad input and the editor
 * snapshot. Audio results must match a ProcessorHarness render driven the same way, bit for bit or
 * within a stated tolerance. Failures must give a non-zero status and an "ostra: " message, and
 * must leave no output or temporary file.
 */
#include "Options.h"
#include "PresetFiles.h"
#include "tools/CliFixture.h"

namespace ostra::test
{
TEST (CliOptions, UsageLinesTablesAndTheReaderComeFromTheSameDeclarations)
{
    using K = cli::Options::Kind;
    // As the expected text shows, the true on --set makes it repeatable, printed with "..." and
    // collected in order. The true on --state joins it to the entry before it as an alternative
    // inside one bracket.
    const cli::Options::Declaration declared[] = {
        { "--preset", K::value, "NAME", "a preset\nits second line" },
        { "--state", K::value, "FILE", "a state", false, true },
        { "--set", K::value, "ID=VALUE", "a change", true },
        { "--allow-truncated", K::flag, "", "read what there is" },
    };

    EXPECT_EQ (cli::Options::usageLine ("usage: ostra thing OUT", declared), "usage: ostra thing OUT [--preset NAME | --state FILE] [--set ID=VALUE]... [--allow-truncated]\n");
    // This prefix is 79 characters long, so the bracketed options move to a second line, indented
    // 19 spaces, the width of "usage: ostra thing ".
    EXPECT_EQ (cli::Options::usageLine ("usage: ostra thing " + std::string (60, 'x'), declared),
               "usage: ostra thing " + std::string (60, 'x') + "\n" + std::string (19, ' ') + "[--preset NAME | --state FILE] [--set ID=VALUE]... [--allow-truncated]\n");
    // Help text starts at column 22 whatever the option's width, and a newline inside it continues
    // at that same column.
    EXPECT_EQ (cli::Options::table (declared),
               "  --preset NAME       a preset\n"
               "                      its second line\n"
               "  --state FILE        a state\n"
               "  --set ID=VALUE      a change\n"
               "  --allow-truncated   read what there is\n");

    // The separate and the joined forms are both read; only the first '=' after the option name
    // splits, so b=2 stays whole.
    const cli::Options options ({ "thing", "--set", "a=1", "--set=b=2", "--allow-truncated" }, declared);
    EXPECT_EQ (options.values ("--set"), (std::vector<std::string> { "a=1", "b=2" }));
    EXPECT_TRUE (options.has ("--allow-truncated"));
    EXPECT_THROW (cli::Options ({ "thing", "--allow-truncated=yes" }, declared), cli::Error);
}

TEST_F (CliFixture, RenderMatchesAHostRunningProcessBlock)
{
    // 48123 samples fill no whole number of blocks at either size: 93 blocks of 512 leave 507, and
    // 481 blocks of 100 leave 23. The short last block is therefore covered too.
    const auto input = makeNoise (48000 + 123);
    writeAudio ("in.wav", input, 48000.0);

    for (const auto blockSize : { 512, 100 })
    {
        const auto result = run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName(), "--block", juce::String (blockSize) });
        ASSERT_EQ (result.status, 0) << result.err;
        EXPECT_TRUE (result.out.empty());

        double sampleRate = 0;
        const auto output = readAudio ("out.wav", &sampleRate);
        EXPECT_EQ (sampleRate, 48000.0);
        EXPECT_TRUE (identical (output, hostRender (input, 48000.0, blockSize))) << "block " << blockSize;
    }
}

TEST_F (CliFixture, RenderUsesTheTempoStateSetsAndTimedChanges)
{
    const auto input = makeNoise (20000);
    writeAudio ("in.wav", input, 44100.0);
    // The state file carries mix and b3Shape. The render adds further --set values, a tempo and
    // two timed changes on top of it.
    ASSERT_EQ (run ({ "state", "save", file ("half.state").getFullPathName(), "--set", "mix=50", "--set", "b3Shape=Square" }).status, 0);

    const auto result = run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName(), "--state", file ("half.state").getFullPathName(), "--set", "b3Division=1/16", "--set", "output=-6", "--bpm", "93.5", "--block", "256", "--at", "1000:b2Bypass=on", "--at", "5000:mix=100" });
    ASSERT_EQ (result.status, 0) << result.err;

    // The reference sets the raw values the test pairs with the state and --set options (2 for
    // Square, 10 for 1/16) before the first block. It then calls prepareToPlay again with the
    // render's rate and block size.
    const auto expected = hostRender (input, 44100.0, 256, 93.5, [] (ProcessorHarness& h, int start)
                                      {
                                          if (start == 0)
                                          {
                                              h.set ("mix", 50.0f);
                                              h.set ("b3Shape", 2.0f);
                                              h.set ("b3Division", 10.0f);
                                              h.set ("output", -6.0f);
                                              h.processor.prepareToPlay (44100.0, 256);
                                          }

                                          // Changes land on the first block starting at or after their sample.
                                          if (start == 1024)
                                              h.set ("b2Bypass", 1.0f);

                                          // With 256-sample blocks, sample 1000 lies in the block
                                          // starting at 768, so its change applies from 1024
                                          // (block 4). Sample 5000 lies in the block at 4864 and
                                          // applies from 5120 (block 20).
                                          if (start == 5120)
                                              h.set ("mix", 100.0f); });

    EXPECT_TRUE (identical (readAudio ("out.wav"), expected));

    // The same options as --option=value.
    const auto joined = run ({ "render", "--in=" + file ("in.wav").getFullPathName(), "--out=" + file ("joined.wav").getFullPathName(), "--state=" + file ("half.state").getFullPathName(), "--set=b3Division=1/16", "--set=output=-6", "--bpm=93.5", "--block=256", "--at=1000:b2Bypass=on", "--at=5000:mix=100", "--quiet" });
    ASSERT_EQ (joined.status, 0) << joined.err;
    EXPECT_TRUE (identical (readAudio ("joined.wav"), expected));
    EXPECT_TRUE (juce::String (run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("x.wav").getFullPathName(), "--quiet=yes" }).err).startsWith ("ostra: --quiet takes no value"));
}

TEST_F (CliFixture, FactoryPresetsByNameAreTheStatesTheyShipAs)
{
    // The presets command must print one line per factory preset in table order, each starting
    // with the name and ending with the description.
    const auto& table = presets::factoryPresets();
    const auto listed = run ({ "presets" });
    ASSERT_EQ (listed.status, 0) << listed.err;
    juce::StringArray lines;
    lines.addLines (juce::String (listed.out).trim());
    ASSERT_EQ (lines.size(), (int) table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_TRUE (lines[(int) i].startsWith (table[i].name)) << lines[(int) i];
        EXPECT_TRUE (lines[(int) i].endsWith (table[i].description)) << lines[(int) i];
    }

    // A render with --preset is a render with the preset's state file, --set values after it.
    writeAudio ("in.wav", makeNoise (9000), 48000.0);
    // The rest of the test relies on Hat Ping-Pong being entry 2 of the table; this assertion
    // stops it if the order differs.
    const auto& pingPong = table[2];
    ASSERT_STREQ (pingPong.name, "Hat Ping-Pong");
    const auto state = presets::stateOf (pingPong);
    ASSERT_TRUE (file ("ping.state").replaceWithData (state.getData(), state.getSize()));

    // Lookup by name ignores case. Both spellings must render exactly like the saved state file
    // with the same --set and --bpm, which is applied after the preset.
    for (const auto* name : { "Hat Ping-Pong", "hat ping-pong" })
    {
        const auto byName = run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("by-name.wav").getFullPathName(), "--preset", name, "--set", "mix=80", "--bpm", "100" });
        ASSERT_EQ (byName.status, 0) << byName.err;
        ASSERT_EQ (run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("by-file.wav").getFullPathName(), "--state", file ("ping.state").getFullPathName(), "--set", "mix=80", "--bpm", "100" }).status, 0);
        EXPECT_TRUE (identical (readAudio ("by-name.wav"), readAudio ("by-file.wav"))) << name;
    }

    const auto unknown = run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("x.wav").getFullPathName(), "--preset", "Hat Ping Pong!" });
    EXPECT_EQ (unknown.status, 2);
    EXPECT_TRUE (juce::String (unknown.err).startsWith ("ostra: no factory preset \"Hat Ping Pong!\" (did you mean \"Hat Ping-Pong\"? 'ostra presets' lists them)")) << unknown.err;
    // --preset and --state together are refused with status 2 before anything is written, as the
    // existence check below confirms for x.state.
    const auto both = run ({ "state", "save", file ("x.state").getFullPathName(), "--preset", "Init", "--state", file ("ping.state").getFullPathName() });
    EXPECT_EQ (both.status, 2);
    EXPECT_TRUE (juce::String (both.err).startsWith ("ostra: give --preset or --state, not both")) << both.err;
    EXPECT_FALSE (file ("x.wav").exists() || file ("x.state").exists());
}

TEST_F (CliFixture, MonoInputFeedsBothChannelsAndKeepsLengthAndRate)
{
    juce::AudioBuffer<float> mono (1, 30001);
    const auto noise = makeNoise (30001);
    mono.copyFrom (0, 0, noise, 0, 0, 30001);
    // Written as 24-bit FLAC, so the file's samples differ from the float noise by quantisation.
    writeAudio ("in.flac", mono, 44100.0, 24);

    ASSERT_EQ (run ({ "render", "--in", file ("in.flac").getFullPathName(), "--out", file ("out.aiff").getFullPathName(), "--bits", "24" }).status, 0);
    double sampleRate = 0;
    const auto output = readAudio ("out.aiff", &sampleRate);
    EXPECT_EQ (output.getNumChannels(), 2);
    EXPECT_EQ (output.getNumSamples(), 30001);
    EXPECT_EQ (sampleRate, 44100.0);

    juce::AudioBuffer<float> stereo (2, 30001);
    // The reference starts from the decoded FLAC, not from noise, because the tool renders what it
    // reads; both channels get the same mono signal.
    const auto decoded = readAudio ("in.flac");
    stereo.copyFrom (0, 0, decoded, 0, 0, 30001);
    stereo.copyFrom (1, 0, decoded, 0, 0, 30001);
    const auto expected = hostRender (stereo, 44100.0, 512);
    // The output is stored at 24 bits, whose step is 2^-23, about 1.2e-7. A tolerance of 1e-6
    // allows that rounding but not a different render.
    EXPECT_LT (maxAbsDifference (output, expected, 0), 1.0e-6f);
    EXPECT_LT (maxAbsDifference (output, expected, 1), 1.0e-6f);
}

TEST_F (CliFixture, AValueBeyondItsRangeIsUsedClampedWithAWarningOrRefusedWhenStrict)
{
    writeAudio ("in.wav", makeNoise (4800), 48000.0);
    const auto in = file ("in.wav").getFullPathName(), out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* says;
    };

    // One out-of-range value per case, with the expected warning text. The check covers --set, a
    // timed --at change, state save and plot, and a choice value also names the item it falls back
    // to.
    const Case cases[] = {
        { { "render", "--in", in, "--out", out, "--set", "xover1=99999" }, "xover1=99999 is above its maximum 800 Hz; using 800" },
        { { "render", "--in", in, "--out", out, "--set", "mix=-5" }, "mix=-5 is below its minimum 0 %; using 0" },
        { { "render", "--in", in, "--out", out, "--at", "100:b3Phase=720" }, "b3Phase=720 is above its maximum 360 deg; using 360" },
        { { "render", "--in", in, "--out", out, "--set", "b2Shape=9" }, "b2Shape=9 is above its maximum 5; using 5 (Random Hold)" },
        { { "state", "save", file ("s.state").getFullPathName(), "--set", "b4Rate=99" }, "b4Rate=99 is above its maximum 12 Hz; using 12" },
        { { "plot", "motion", file ("p.png").getFullPathName(), "--set", "b2Depth=101" }, "b2Depth=101 is above its maximum 100 %; using 100" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto warned = run (c.args);
        EXPECT_EQ (warned.status, 0) << warned.err;
        EXPECT_TRUE (juce::String (warned.err).contains (juce::String ("ostra: warning: ") + c.says + "\n")) << warned.err;

        auto strict = c.args;
        strict.add ("--strict");
        // The folder is emptied and only in.wav is written again. A count of one file below then
        // shows the strict run created nothing, not even leftovers from the warned run.
        folder.deleteRecursively();
        folder.createDirectory();
        writeAudio ("in.wav", makeNoise (4800), 48000.0);
        const auto refused = run (strict);
        EXPECT_EQ (refused.status, 1);
        // Under --strict the message is the warning cut at its semicolon, for example "ostra:
        // mix=-5 is below its minimum 0 %", and the status is 1.
        EXPECT_TRUE (juce::String (refused.err).startsWith (juce::String ("ostra: ") + juce::String (c.says).upToFirstOccurrenceOf (";", false, false) + "\n")) << refused.err;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "the refused run wrote something";
    }

    // The value used is the clamped one; a value in range says nothing.
    ASSERT_EQ (run ({ "render", "--in", in, "--out", file ("edge.wav").getFullPathName(), "--set", "xover1=800" }).err.find ("warning"), std::string::npos);
    // This must give the same bits as edge.wav, rendered at exactly 800, so the clamped value is
    // the one the processor used.
    ASSERT_EQ (run ({ "render", "--in", in, "--out", out, "--set", "xover1=99999" }).status, 0);
    EXPECT_TRUE (identical (readAudio ("out.wav"), readAudio ("edge.wav")));
}

TEST_F (CliFixture, LevelsHaveOneRowPerBlockAsThePluginPublishesThem)
{
    writeAudio ("in.wav", makeNoise (2000), 48000.0);
    // 2000 samples in 512-sample blocks give blocks starting at 0, 512, 1024 and 1536. The last
    // one is 464 samples long and still gets its own row.
    ASSERT_EQ (run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName(), "--block", "512", "--levels", file ("levels.csv").getFullPathName() }).status, 0);

    juce::StringArray lines;
    lines.addLines (file ("levels.csv").loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 5); // header + blocks at 0, 512, 1024, 1536
    EXPECT_EQ (lines[0], "block,first_sample,level1,level2,level3,level4,position1,position2,position3,position4");

    for (int row = 1; row < lines.size(); ++row)
    {
        // Ten columns: block index, first sample, four levels and four positions, so fields[3] is
        // level2 and fields[6] is position1.
        const auto fields = juce::StringArray::fromTokens (lines[row], ",", "");
        ASSERT_EQ (fields.size(), 10);
        EXPECT_EQ (fields[0].getIntValue(), row - 1);
        EXPECT_EQ (fields[1].getIntValue(), (row - 1) * 512);
        EXPECT_GT (fields[3].getFloatValue(), 0.0f); // band 2 carries noise
        EXPECT_EQ (fields[6].getFloatValue(), 0.0f); // band 1 is mono-locked at the centre
    }
}

TEST_F (CliFixture, ParamsListsAll43InHostOrder)
{
    const auto text = run ({ "params" });
    ASSERT_EQ (text.status, 0);
    juce::StringArray lines;
    lines.addLines (juce::String (text.out).trim());
    EXPECT_EQ (lines.size(), 43);
    EXPECT_TRUE (lines[39].contains ("b4Shape") && lines[39].contains ("Triangle") && lines[39].contains ("Random Hold"));

    // The JSON form is an array of objects with id, unit, step, kind and, for choices, items.
    // Entries 5, 9 and 13 pin a bool, a continuous parameter and a 12-item choice to their host
    // positions.
    const auto json = run ({ "params", "--json" });
    ASSERT_EQ (json.status, 0);
    const auto parsed = juce::JSON::parse (juce::String (json.out));
    ASSERT_TRUE (parsed.isArray());
    ASSERT_EQ (parsed.size(), 43);
    EXPECT_EQ (parsed[9]["id"].toString(), "b1Rate");
    EXPECT_EQ (parsed[9]["unit"].toString(), "Hz");
    EXPECT_NEAR ((double) parsed[9]["step"], 0.001, 1.0e-9);
    EXPECT_EQ (parsed[13]["kind"].toString(), "choice");
    EXPECT_EQ (parsed[13]["items"].size(), 12);
    EXPECT_EQ (parsed[5]["kind"].toString(), "bool");
}

TEST_F (CliFixture, StateSaveWritesABlobThePluginLoadsAndShowPrintsIt)
{
    // The values include 170.4, the word off for a bool, a choice name in lower case with a space,
    // and 99, which is past b4Rate's maximum.
    ASSERT_EQ (run ({ "state", "save", file ("s.state").getFullPathName(), "--set", "xover1=170.4", "--set", "sync=off", "--set", "b2Shape=saw up", "--set", "b4Rate=99" }).status, 0);

    juce::MemoryBlock blob;
    ASSERT_TRUE (file ("s.state").loadFileAsData (blob));
    // A fresh processor loads the blob, so the values are checked as the plugin reads them: 170.4
    // comes back as 170, off as 0, saw up as item 3, and 99 as the maximum 12.
    ProcessorHarness h;
    h.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (h.get ("xover1"), 170.0f);
    EXPECT_EQ (h.get ("sync"), 0.0f);
    EXPECT_EQ (h.get ("b2Shape"), 3.0f);
    EXPECT_EQ (h.get ("b4Rate"), 12.0f);

    const auto shown = run ({ "state", "show", file ("s.state").getFullPathName() });
    ASSERT_EQ (shown.status, 0);
    const auto xml = juce::parseXML (juce::String (shown.out));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OstraState");
    EXPECT_EQ (xml->getChildByAttribute ("id", "b2Shape")->getDoubleAttribute ("value"), 3.0);
}

TEST_F (CliFixture, BadInputGetsOneLineErrorAndNoOutputFile)
{
    // Inputs for the failure cases: a valid file, a four-channel file, a text file with a .wav
    // name, and XML with a different root tag.
    writeAudio ("in.wav", makeNoise (4000), 48000.0);
    writeAudio ("quad.wav", juce::AudioBuffer<float> (4, 100), 48000.0);
    file ("garbage.wav").replaceWithText ("this is not audio");
    file ("foreign.state").replaceWithText ("<OtherPluginState/>");

    const auto in = file ("in.wav").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };

    // Among the cases, --at at sample 4000 is out of range because a 4000-sample input ends at
    // sample 3999. Passing the WAV itself as --state must fail like a foreign state, and a missing
    // --out or a zero --block is named in the message.
    const Case cases[] = {
        { { "render", "--in", file ("missing.wav").getFullPathName(), "--out", out }, "no such file" },
        { { "render", "--in", file ("garbage.wav").getFullPathName(), "--out", out }, "not an audio file" },
        { { "render", "--in", file ("quad.wav").getFullPathName(), "--out", out }, "4 channels" },
        { { "render", "--in", in, "--out", file ("out.mp3").getFullPathName() }, "unknown output format" },
        { { "render", "--in", in, "--out", out, "--set", "xovr2=900" }, "did you mean \"xover2\"" },
        { { "render", "--in", in, "--out", out, "--set", "b2Shape=Wobble" }, "cannot read \"Wobble\" for b2Shape" },
        { { "render", "--in", in, "--out", out, "--set", "mix=lots" }, "cannot read \"lots\" for mix" },
        { { "render", "--in", in, "--out", out, "--set", "mix" }, "ID=VALUE" },
        { { "render", "--in", in, "--out", out, "--at", "4000:mix=3" }, "beyond the input's 4000 samples" },
        { { "render", "--in", in, "--out", out, "--at", "10:nothing=3" }, "unknown parameter" },
        { { "render", "--in", in, "--out", out, "--state", file ("foreign.state").getFullPathName() }, "not a state of Ostra Tolvane" },
        { { "render", "--in", in, "--out", out, "--state", in }, "not a state of Ostra Tolvane" },
        { { "render", "--in", in, "--out", file ("no/such/folder/out.wav").getFullPathName() }, "cannot write" },
        { { "render", "--in", in, "--out", out, "--block", "0" }, "--block" },
        { { "render", "--in", in }, "--out" },
        { { "state", "show", file ("garbage.wav").getFullPathName() }, "not a state of Ostra Tolvane" },
        { { "frobnicate" }, "unknown command" },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_NE (result.status, 0);
        EXPECT_TRUE (juce::String (result.err).startsWith ("ostra: ") || juce::String (result.err).startsWith ("unknown command")) << result.err;
        EXPECT_TRUE (juce::String (result.err).contains (c.mentions)) << result.err;
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_FALSE (file ("out.mp3").exists());
    }

    // An error leaves an existing output as it was, and no temporary files behind.
    file ("out.wav").replaceWithText ("previous take");
    EXPECT_NE (run ({ "render", "--in", in, "--out", out, "--at", "99999:mix=3" }).status, 0);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "previous take");
    // The five files are in.wav, quad.wav, garbage.wav, foreign.state and out.wav; a temporary
    // file left by the failed render would raise the count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 5);
}
} // namespace ostra::test

namespace ostra::test
{
TEST_F (CliFixture, SnapshotDrawsTheEditorWithLiveData)
{
    writeAudio ("in.wav", makeSine (48000, 300.0, 48000.0, 0.5f), 48000.0);
    const auto result = run ({ "snapshot", file ("shot.png").getFullPathName(), "--audio", file ("in.wav").getFullPathName(), "--set", "b2Shape=Square" });
    ASSERT_EQ (result.status, 0) << result.err;

    const auto image = juce::ImageFileFormat::loadFrom (file ("shot.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1280);
    EXPECT_EQ (image.getHeight(), 900);

    // The trace rises above the -90 dBFS line at 300 Hz: y 92 + 173 on the editor.
    const auto x = 22 + juce::roundToInt (18.0 + std::log (300.0 / 40.0) / std::log (500.0) * 1200.0);
    int top = 900;
    // The scan covers rows 132 to 271 and keeps the highest pixel whose blue and red both pass
    // their thresholds. That pixel must lie above row 242, which is 92 + 150.
    for (int y = 92 + 40; y < 92 + 180; ++y)
        if (image.getPixelAt (x, y).getBlue() > 150 && image.getPixelAt (x, y).getRed() > 120)
            top = std::min (top, y);

    EXPECT_LT (top, 92 + 150);

    // The editor has one size: any other would cut its panels off.
    const auto small = run ({ "snapshot", file ("small.png").getFullPathName(), "--size", "640x450" });
    EXPECT_EQ (small.status, 2);
    EXPECT_TRUE (juce::String (small.err).startsWith ("ostra: --size 640x450: the editor is drawn at 1280x900 only")) << small.err;
    EXPECT_FALSE (file ("small.png").exists());
    EXPECT_EQ (run ({ "snapshot", file ("design.png").getFullPathName(), "--size", "1280x900" }).status, 0);

    // A size that is not in WxH form fails, and so does a .jpg target; neither creates x.png.
    EXPECT_NE (run ({ "snapshot", file ("x.png").getFullPathName(), "--size", "12" }).status, 0);
    EXPECT_NE (run ({ "snapshot", file ("x.jpg").getFullPathName() }).status, 0);
    EXPECT_FALSE (file ("x.png").exists());
}
} // namespace ostra::test
