// Loads the built VST3 and LV2 through JUCE's own hosting classes, as a third-party host would,
// and checks what a host sees: the layout, the parameters, the audio (against `ostra render`),
// the state and the editor. Runs as a JUCE application (under Xvfb) so that editors can open.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "IdleHost.h"
#include "SoakHost.h"
#include "hosted/MessageThreadRest.h"
#include "params/ParameterTable.h"
#include "support/ExpectedParameters.h"
#include "support/RecordedAudio.h"
#include "support/SavedSessions.h"

#include <map>
#include <numeric>
#include <random>
#include <thread>

namespace
{
/** Where the plug-ins, the tool and the presets are: the build's, or those an installed package
    put elsewhere, named by the environment (the package test runs this against /usr). */
juce::String location (const char* variable, const char* built)
{
    const auto* named = std::getenv (variable);
    return named != nullptr && *named != 0 ? juce::String::fromUTF8 (named) : juce::String::fromUTF8 (built);
}

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> load;
};

std::unique_ptr<juce::AudioPluginInstance> loadFrom (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    static juce::VST3PluginFormat format;
    return loadFrom (format, location ("OSTRA_HOST_VST3", OSTRA_VST3_PATH));
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    static juce::LV2PluginFormat format;
    static const auto searched = format.searchPathsForPlugins (juce::FileSearchPath (location ("OSTRA_HOST_LV2_FOLDER", OSTRA_LV2_FOLDER)), true, false);
    return loadFrom (format, OSTRA_LV2_URI);
}

const Format formats[] = { { "VST3", loadVst3 }, { "LV2", loadLv2 } };

using ostra::test::expectedParameters;

/** The parameter a host shows under our index, found by its name and position among equals. */
juce::AudioProcessorParameter* parameterAt (juce::AudioPluginInstance& instance, int ourIndex)
{
    const auto expected = expectedParameters();
    const juce::String name (expected[(size_t) ourIndex].name);
    int occurrence = 0;

    for (int i = 0; i < ourIndex; ++i)
        occurrence += name == expected[(size_t) i].name ? 1 : 0;

    for (auto* p : instance.getParameters())
        if (p->getName (100) == name && occurrence-- == 0)
            return p;

    return nullptr;
}

void setPlain (juce::AudioPluginInstance& instance, int ourIndex, float plain)
{
    const auto& e = expectedParameters()[(size_t) ourIndex];
    auto* p = parameterAt (instance, ourIndex);
    ASSERT_NE (p, nullptr);
    const auto normalised = (plain - e.minimum) / (e.maximum - e.minimum);
    ASSERT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << e.id << ": " << plain << " in " << e.minimum << " .. " << e.maximum;
    p->setValueNotifyingHost (normalised);
}

/** A block of silence: JUCE leaves a new buffer's samples as the allocator found them. */
juce::AudioBuffer<float> silence()
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

/** A host's transport: 120 BPM, as `ostra render` assumes without --bpm. */
struct HostPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeInSamples (position);
        return info;
    }

    juce::int64 position = 0;
};

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, juce::AudioBuffer<float> buffer)
{
    HostPlayHead playHead;
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        const auto n = std::min (512, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
        playHead.position = start;
        instance.processBlock (view, midi);
    }

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    return buffer;
}

/** What `ostra render` makes of the input with these extra arguments, at the host's block size. */
juce::AudioBuffer<float> renderWithCli (const juce::AudioBuffer<float>& input, const juce::StringArray& arguments)
{
    juce::AudioBuffer<float> expected (2, input.getNumSamples());
    const juce::TemporaryFile folder;
    [&]
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        const auto in = folder.getFile().getChildFile ("in.wav"), out = folder.getFile().getChildFile ("out.wav");
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (in), 48000.0, 2, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
        }

        juce::StringArray command { location ("OSTRA_HOST_CLI", OSTRA_CLI), "render", "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "512", "--quiet" };
        command.addArray (arguments);
        juce::ChildProcess cli;
        ASSERT_TRUE (cli.start (command));
        const auto said = cli.readAllProcessOutput();
        cli.waitForProcessToFinish (60000);
        ASSERT_EQ (cli.getExitCode(), 0u) << said;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out), true));
        ASSERT_NE (reader, nullptr);
        reader->read (&expected, 0, expected.getNumSamples(), 0, true, true);
    }();
    folder.getFile().deleteRecursively();
    return expected;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return worst;
}

class HostTest : public ::testing::TestWithParam<Format>
{
};

/** Audio and state checks. */
class AudioHostTest : public HostTest
{
};
} // namespace

TEST_P (HostTest, LoadsWithAStereoLayoutAndTheParametersInHostOrder)
{
    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Ostra Tolvane");
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());

    // Hosts may add a bypass parameter of their own at the end.
    const auto& parameters = instance->getParameters();
    EXPECT_GE (parameters.size(), 43);
    EXPECT_LE (parameters.size(), 44);

    const auto expected = expectedParameters();

    for (int i = 0; i < 43; ++i)
    {
        auto* p = parameterAt (*instance, i);
        ASSERT_NE (p, nullptr) << expected[(size_t) i].name;

        // The ends of the range read as the plain minimum and maximum, or the first and last item.
        const auto& e = expected[(size_t) i];
        const auto low = p->getText (0.0f, 100), high = p->getText (1.0f, 100);

        if (e.kind == ostra::test::ExpectedParameter::Kind::floating)
        {
            EXPECT_NEAR (low.getFloatValue(), e.minimum, 0.01f) << i << " " << low;
            EXPECT_NEAR (high.getFloatValue(), e.maximum, 0.01f) << i << " " << high;
        }
        else
        {
            EXPECT_TRUE (low == e.lowText && high == e.highText) << i << ": " << low << " .. " << high;
        }
    }

    std::printf ("%s: %d parameters\n", GetParam().name, parameters.size());
}

TEST_P (AudioHostTest, RendersTheSameAudioAsTheCommandLineTool)
{
    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);

    const auto input = noise (48000 * 2);
    juce::AudioBuffer<float> expected;
    ASSERT_NO_FATAL_FAILURE (expected = renderWithCli (input, { "--set", "b2Shape=3", "--set", "sync=off", "--set", "b3Pan=-60", "--set", "lowMono=off", "--set", "b4Width=170" }));

    setPlain (*instance, 21, 3.0f); // b2Shape
    setPlain (*instance, 5, 0.0f); // sync
    setPlain (*instance, 25, -60.0f); // b3Pan
    setPlain (*instance, 6, 0.0f); // lowMono
    setPlain (*instance, 38, 170.0f); // b4Width

    // Crossovers, mix and output are left alone: they glide to a new value, and an LV2 host
    // delivers changes with the next audio block, after prepareToPlay; these five switch at once.
    const auto output = render (*instance, input);
    const auto difference = maxDifference (output, expected);
    EXPECT_LE (difference, 1.0e-6f);
    EXPECT_GT (maxDifference (output, input), 1.0e-3f); // it did process
    std::printf ("%s: largest difference from ostra render %g\n", GetParam().name, (double) difference);
}

TEST_P (AudioHostTest, StateSavedInOneInstanceRestoresAnother)
{
    auto first = GetParam().load();
    auto second = GetParam().load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    setPlain (*first, 3, 35.0f); // mix
    setPlain (*first, 12, 4.0f); // b1Shape: Saw Down
    setPlain (*first, 22, 9.0f); // b2Division: 1/16D
    setPlain (*first, 42, 1.0f); // b4Solo

    // A block of audio carries the changes to the plug-in, as in a running host.
    render (*first, silence());

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The same block on the second instance: it tells the host the loaded values, and leaves
    // both LFOs the same number of samples on.
    render (*second, silence());

    for (const auto index : { 3, 12, 22, 42 })
        EXPECT_NEAR (parameterAt (*second, index)->getValue(), parameterAt (*first, index)->getValue(), 1.0e-6f) << index;

    const auto input = noise (48000);
    EXPECT_EQ (maxDifference (render (*first, input), render (*second, input)), 0.0f);

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    EXPECT_EQ (resaved, state);
}

/** Sets every parameter, in a random order, to a random normalised value whose meaning differs
    from the default, so that a saved state must carry it. Switches get whatever value in 0..1 that
    is, as a host's automation lane sends them. Returns the values set. */
std::vector<float> moveEveryParameter (juce::AudioPluginInstance& instance, std::mt19937& rng)
{
    const auto expected = expectedParameters();
    std::vector<int> order (expected.size());
    std::iota (order.begin(), order.end(), 0);
    std::shuffle (order.begin(), order.end(), rng);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> values (expected.size());

    for (const auto index : order)
    {
        const auto& e = expected[(size_t) index];
        const auto plain = [&e] (float normalised)
        { return e.minimum + normalised * (e.maximum - e.minimum); };
        const auto moved = [&] (float normalised)
        {
            switch (e.kind)
            {
                case ostra::test::ExpectedParameter::Kind::boolean:
                    return (normalised >= 0.5f) != (e.defaultValue >= 0.5f);
                case ostra::test::ExpectedParameter::Kind::choice:
                    return (float) std::lround (plain (normalised)) != e.defaultValue;
                case ostra::test::ExpectedParameter::Kind::floating:
                    break;
            }
            return std::abs (plain (normalised) - e.defaultValue) > 2.0f * e.step;
        };

        auto value = unit (rng);
        while (! moved (value))
            value = unit (rng);

        auto* p = parameterAt (instance, index);
        EXPECT_NE (p, nullptr) << e.id;
        if (p != nullptr)
            p->setValueNotifyingHost (value);

        values[(size_t) index] = value;
    }

    render (instance, silence());
    return values;
}

/** After a state saved with these host-set values is restored, every parameter reads what the
    plug-in made of the value (snapped to its step; an item; a switch exactly 0 or 1). */
void expectRestored (juce::AudioPluginInstance& instance, const std::vector<float>& set)
{
    const auto expected = expectedParameters();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        const juce::NormalisableRange<float> range (e.minimum, e.maximum, e.step);
        const auto held = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (set[i])));
        const auto read = parameterAt (instance, (int) i)->getValue();

        if (e.kind == ostra::test::ExpectedParameter::Kind::boolean)
            EXPECT_EQ (read, held) << e.id << " was set to " << set[i];
        else
            EXPECT_NEAR (read, held, 1.0e-6f) << e.id << " was set to " << set[i];
    }
}

// What a host does to check a restore: move every parameter, save, move them all again, restore,
// read back. A switch left on (or off) by the second move, but at another value, must still read
// exactly 0 or 1. And the same state restores every parameter in a new instance.
TEST_P (AudioHostTest, ARestoreGivesBackEveryParameterAndSwitchesReadZeroOrOne)
{
    for (const auto seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        auto instance = GetParam().load();
        auto fresh = GetParam().load();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (fresh, nullptr);
        std::mt19937 rng (seed);

        const auto saved = moveEveryParameter (*instance, rng);
        juce::MemoryBlock state;
        instance->getStateInformation (state);

        moveEveryParameter (*instance, rng);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        render (*instance, silence()); // an LV2 host learns the values from a block
        expectRestored (*instance, saved);

        fresh->setStateInformation (state.getData(), (int) state.getSize());
        render (*fresh, silence());
        expectRestored (*fresh, saved);
    }
}

/** The names in the VST3 component's program list, read as a VST3 host reads them. */
juce::StringArray vst3ProgramListNames (juce::AudioPluginInstance& instance)
{
    struct Reader final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (client.getIComponentPtr());

            if (units == nullptr)
                return;

            for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};
                if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    Steinberg::Vst::String128 name {};
                    units->getProgramName (info.id, program, name);
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                }
            }
        }

        juce::StringArray names;
    } reader;

    instance.getExtensions (reader);
    return reader.names;
}

// Hosts list the programs as presets; one without a name shows as a blank entry. (JUCE's VST3 host
// lists programs only when there are several, so the VST3's list is read as other hosts read it.)
TEST_P (HostTest, EveryProgramHasAName)
{
    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    const auto names = juce::String (GetParam().name) == "VST3" ? vst3ProgramListNames (*instance) : [&instance]
    {
        juce::StringArray programs;
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            programs.add (instance->getProgramName (i));
        return programs;
    }();

    ASSERT_GE (names.size(), 1);

    for (const auto& name : names)
        EXPECT_FALSE (name.trim().isEmpty()) << names.joinIntoString ("|");

    std::printf ("%s: %d programs, the first \"%s\"\n", GetParam().name, names.size(), names[0].toRawUTF8());
}

/** The factory presets as state files, by name: what the standalone and `ostra` load. */
juce::Array<juce::File> factoryStates()
{
    return juce::File (location ("OSTRA_HOST_STATES", OSTRA_PRESET_STATES)).findChildFiles (juce::File::findFiles, false, "*.ostrastate", juce::File::FollowSymlinks::no);
}

/** Loads the factory preset of this name the way the format's hosts offer it. */
testing::AssertionResult loadFactoryPreset (const char* formatName, juce::AudioPluginInstance& instance, const juce::String& name)
{
    if (juce::String (formatName) == "VST3")
    {
        // VST3 hosts' preset browsers read .vstpreset files from the presets folder.
        const auto file = juce::File (location ("OSTRA_HOST_VST3_PRESETS", OSTRA_PRESET_VST3)).getChildFile (name + ".vstpreset");
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return testing::AssertionFailure() << "cannot read " << file.getFullPathName();

        struct PresetLoader final : juce::ExtensionsVisitor
        {
            explicit PresetLoader (const juce::MemoryBlock& d)
                : data (d) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
            const juce::MemoryBlock& data;
            bool loaded = false;
        } loader (data);

        instance.getExtensions (loader);
        return loader.loaded ? testing::AssertionSuccess() : testing::AssertionFailure() << file.getFullPathName() << " did not load";
    }

    // JUCE's LV2 host offers the presets the bundle announces as programs, by label.
    for (int i = 0; i < instance.getNumPrograms(); ++i)
    {
        if (instance.getProgramName (i) == name)
        {
            instance.setCurrentProgram (i);
            return testing::AssertionSuccess();
        }
    }

    return testing::AssertionFailure() << "no LV2 preset is labelled " << name;
}

TEST_P (AudioHostTest, EveryFactoryPresetLoadsAndRendersAsTheCommandLineToolWithItsState)
{
    const auto states = factoryStates();
    EXPECT_GE (states.size(), 12);
    const auto input = noise (48000);

    for (const auto& state : states)
    {
        const auto name = state.getFileNameWithoutExtension();
        SCOPED_TRACE (name.toStdString());
        juce::AudioBuffer<float> expected;
        ASSERT_NO_FATAL_FAILURE (expected = renderWithCli (input, { "--state", state.getFullPathName(), "--bpm", "120" }));

        auto instance = GetParam().load();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (loadFactoryPreset (GetParam().name, *instance, name));
        // JUCE's LV2 host hands the plug-in the loaded values through its next blocks, as LV2 hosts
        // deliver every change, so the crossovers and mix glide there for up to 35 ms as they do
        // after any change while playing; from 50 ms on the audio must be that of the state.
        const auto settled = juce::String (GetParam().name) == "LV2" ? 2400 : 0;
        EXPECT_LE (maxDifference (render (*instance, input), expected, settled), 1.0e-6f);
    }
}

TEST_P (HostTest, OpensItsEditor)
{
    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GE (editor->getWidth(), 640);
    EXPECT_GE (editor->getHeight(), 450);
    instance->editorBeingDeleted (editor.get());
}

/** How often the plug-ins' own message threads (JUCE's, one per loaded binary, named once they
    rest) woke up over the given time, and how many there are. */
std::pair<long, int> pluginMessageThreadWakeUps (int milliseconds)
{
    const auto sample = []
    {
        std::map<std::string, long> switches;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != ostra::MessageThreadRest::threadName)
                continue;

            // Each time it went to sleep it woke up again; preemption on a busy machine is not counted.
            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    switches[task.getFileName().toStdString()] = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return switches;
    };

    const auto before = sample();
    juce::Thread::sleep (milliseconds);
    const auto after = sample();
    long wakeUps = 0;

    for (const auto& [thread, count] : after)
        wakeUps += count - (before.count (thread) != 0 ? before.at (thread) : 0);

    return { wakeUps, (int) after.size() };
}

// With its window closed no host loop drives the plug-in's messages, so JUCE's own thread runs
// them. It rests while audio runs, and again once the editor has been open (an LV2 editor hands
// the messages to the host and back).
TEST_P (HostTest, ItsMessageThreadRestsWithTheWindowClosed)
{
    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 512);
                           juce::MidiBuffer midi;
                           while (playing)
                           {
                               buffer.clear();
                               instance->processBlock (buffer, midi);
                               ++blocks;
                               juce::Thread::sleep (10);
                           } });

    juce::Thread::sleep (300);
    const auto [closed, threads] = pluginMessageThreadWakeUps (1000);
    const auto blocksBeforeEditor = blocks.load();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        juce::Thread::sleep (200);

        if (editor != nullptr)
            instance->editorBeingDeleted (editor.get());
    }

    juce::Thread::sleep (300);
    const auto [closedAgain, threadsAgain] = pluginMessageThreadWakeUps (1000);
    playing = false;
    audio.join();
    instance->releaseResources();

    EXPECT_GE (threads, 1);
    EXPECT_GE (threadsAgain, 1);
    // Polling, it wakes about a thousand times a second; resting, only for the messages JUCE's
    // timers post (the parameter tree's flushes, every 100 to 500 ms).
    EXPECT_LE (closed, 50);
    EXPECT_LE (closedAgain, 50);
    EXPECT_GT (blocks.load(), blocksBeforeEditor + 10) << "audio stopped while the editor was open";
    std::printf ("%s: the plug-in's message thread woke %ld times in a second with the window closed, %ld after the editor had been open\n",
                 GetParam().name,
                 closed,
                 closedAgain);
}

// The editor opens at the size the user chose in any editor before (kept in the user's
// configuration folder, this program's own HOME): each format tells the host that size.
TEST_P (HostTest, OpensItsEditorAtTheUsersZoom)
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ostra Tolvane/editor.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="zoom" val="150"/></PROPERTIES>)"));

    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1920);
    EXPECT_EQ (editor->getHeight(), 1350);
    instance->editorBeingDeleted (editor.get());
    settings.deleteFile();
}

// What a host reads back right after restoring a state. JUCE 7.0.5's VST3 host reads the restored
// value at once; its LV2 host learns of it only from the plug-in's next block (LV2 plug-ins report
// parameter changes in their output events, which only run() carries), and until then reads the
// value it had set itself. A host built on JUCE that reads back at once sees the old value from
// the LV2 (pluginval's randomised "Plugin state restoration" did, in the 0.1.1 release checks).
TEST (Lv2Host, ReportsRestoredValuesAfterTheNextBlock)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        auto instance = format.load();
        ASSERT_NE (instance, nullptr);
        auto* mix = parameterAt (*instance, 3);

        mix->setValueNotifyingHost (0.25f);
        render (*instance, silence());
        juce::MemoryBlock state;
        instance->getStateInformation (state);

        mix->setValueNotifyingHost (0.75f);
        render (*instance, silence());
        instance->setStateInformation (state.getData(), (int) state.getSize());
        const auto atOnce = mix->getValue();
        render (*instance, silence());

        EXPECT_NEAR (atOnce, juce::String (format.name) == "LV2" ? 0.75f : 0.25f, 1.0e-6f);
        EXPECT_NEAR (mix->getValue(), 0.25f, 1.0e-6f);
    }
}

/** Our state inside what an LV2 host saved: the wrapper stores it as one string property. */
std::unique_ptr<juce::XmlElement> ourStateInsideLv2State (const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString().fromFirstOccurrenceOf (":StateString>", false, false);
    juce::MemoryBlock blob;

    if (! blob.fromBase64Encoding (text.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false)))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

/** Our state inside what JUCE's VST3 host saved: the component's state, base64 in its XML. */
std::unique_ptr<juce::XmlElement> ourStateInsideVst3State (const juce::MemoryBlock& hostState)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock blob;

    if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// What a session of a JUCE-based host saved with release 0.1.1 (the format's own host-level state,
// not our plain blob) must still give: every value, the same state saved again, and 0.1.1's sound.
TEST_P (AudioHostTest, ASessionSavedBy011GivesEveryValueAndRendersAs011Did)
{
    const juce::String format (GetParam().name);
    const auto name = format.toLowerCase() + "-host";
    const auto hostState = ostra::test::saved::blob (name, ".state");
    ASSERT_GT (hostState.getSize(), 0u);

    auto instance = GetParam().load();
    ASSERT_NE (instance, nullptr);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());

    // As with a factory preset, JUCE's LV2 host delivers the values through the next blocks.
    const auto rendered = render (*instance, ostra::test::fixedNoise (ostra::test::saved::numFrames));
    const auto recording = ostra::test::loadRecording (ostra::test::saved::recording (name));
    ASSERT_TRUE (recording.has_value());
    const auto departure = ostra::test::compareWithRecording (rendered, *recording, format == "LV2" ? 2400 : 0);
    EXPECT_TRUE (departure.matches()) << ostra::test::describe (departure);

    juce::MemoryBlock resaved;
    instance->getStateInformation (resaved);
    const auto ours = format == "LV2" ? ourStateInsideLv2State (resaved) : ourStateInsideVst3State (resaved);
    ASSERT_NE (ours, nullptr);

    const auto expected = expectedParameters();
    const auto values = ostra::test::saved::values (name);
    ASSERT_EQ (values.size(), expected.size());

    for (const auto& [id, value] : values)
    {
        const auto index = (int) std::distance (expected.begin(), std::find_if (expected.begin(), expected.end(), [&id = id] (const auto& e)
                                                                                { return e.id == id; }));
        ASSERT_LT (index, (int) expected.size()) << id;
        auto* parameter = parameterAt (*instance, index);
        ASSERT_NE (parameter, nullptr) << id;
        const auto& e = expected[(size_t) index];
        EXPECT_NEAR (parameter->getValue(), ((float) value - e.minimum) / (e.maximum - e.minimum), 1.0e-6f) << id;

        auto* saved = ours->getChildByAttribute ("id", id);
        ASSERT_NE (saved, nullptr) << id;
        EXPECT_EQ (saved->getDoubleAttribute ("value", -1.0), value) << id;
    }
}

// A host that offers an LV2 choice parameter's scale points sends the value of the point picked;
// each item must arrive as that item.
TEST (Lv2ScalePoints, PickingEachItemSetsThatItem)
{
    auto instance = loadLv2();
    ASSERT_NE (instance, nullptr);

    struct Choice
    {
        int ourIndex;
        const char* id;
        juce::StringArray items;
    };

    for (const auto& choice : { Choice { 30, "b3Shape", ostra::itemNames (ostra::params::shape) }, Choice { 31, "b3Division", ostra::itemNames (ostra::params::division) } })
    {
        auto* parameter = parameterAt (*instance, choice.ourIndex);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getAllValueStrings().joinIntoString ("|"), choice.items.joinIntoString ("|"));

        // Backwards, so that no item is already selected when it is picked.
        for (int item = choice.items.size() - 1; item >= 0; --item)
        {
            parameter->setValueNotifyingHost (parameter->getValueForText (choice.items[item]));
            render (*instance, silence());

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            const auto xml = ourStateInsideLv2State (state);
            ASSERT_NE (xml, nullptr) << state.toString();

            auto* saved = xml->getChildByAttribute ("id", choice.id);
            ASSERT_NE (saved, nullptr) << xml->toString();
            EXPECT_EQ (saved->getDoubleAttribute ("value", -1.0), (double) item) << choice.items[item];
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::ValuesIn (formats), [] (const auto& info)
                          { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (Formats, AudioHostTest, ::testing::ValuesIn (formats), [] (const auto& info)
                          { return std::string (info.param.name); });

int runHostBenchmarks (int argc, char** argv);

/** Runs the tests inside a JUCE application: X error handling and the message loop are in place. */
class HostTestApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "OstraHostTests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void shutdown() override { ostra::test::stopSoakHost(); }
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String&) override
    {
        // A home of its own: the plug-ins keep the user's zoom in the configuration folder.
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ostra-host-tests-home", {}, false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        auto args = getCommandLineParameterArray();

        // --soak-host: the long run tools/soak drives (SoakHost.cpp), on the message loop.
        if (args[0] == "--soak-host")
        {
            args.remove (0);
            ostra::test::startSoakHost (args, [this] (int status)
                                        {
                                            setApplicationReturnValue (status);
                                            quit(); });
            return;
        }

        if (args[0] == "--idle-host")
        {
            args.remove (0);
            setApplicationReturnValue (ostra::test::runIdleHost (args));
            quit();
            return;
        }

        std::vector<std::string> storage { "OstraHostTests" };
        for (const auto& a : args)
            storage.push_back (a.toStdString());

        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());

        auto argc = (int) argv.size();

#if OSTRA_HOST_BENCHMARKS
        // --benchmark: the hosting benchmark (HostBenchmark.cpp) instead of the tests.
        if (args.contains ("--benchmark"))
        {
            storage.erase (std::find (storage.begin(), storage.end(), "--benchmark"));
            argv.clear();

            for (auto& s : storage)
                argv.push_back (s.data());

            setApplicationReturnValue (runHostBenchmarks ((int) argv.size(), argv.data()));
            quit();
            return;
        }
#endif

        ::testing::InitGoogleTest (&argc, argv.data());
        setApplicationReturnValue (RUN_ALL_TESTS());
        home.deleteRecursively();
        quit();
    }
};

START_JUCE_APPLICATION (HostTestApplication)
