/*
 * Turns the options shared by the commands into ProcessorSettings and builds processors from them.
 * The factory preset's assignments are applied first, then a state file, then the --set values, so
 * each later source overrides the earlier ones. prepare must run before makeProcessor when a state
 * file is given, because it reads the bytes that makeProcessor loads; it also builds one trial
 * processor to check every --set and --at value. OfflineRun drives a processor block by block
 * through a play head it owns, applying the timed changes once the position reaches them.
 */
#include "Session.h"

#include "Cli.h"
#include "FactoryPresets.h"
#include "Options.h"
#include "state/StateBlob.h"

#include <cmath>
#include <regex>

namespace ostra::cli
{
int64_t TimePoint::at (double sampleRate) const
{
    // A time in seconds is rounded to the nearest sample: 12.5s at 44100 Hz is 551250.
    return sample.has_value() ? *sample : (int64_t) std::llround (seconds * sampleRate);
}

TimePoint parseTimePoint (const std::string& text)
{
    std::smatch m;

    // A bare count of at most 18 digits is a sample number, which keeps stoll within int64.
    // "1:02.5" is read as 62.5 s, and its seconds part must be 00 to 59.
    if (std::regex_match (text, m, std::regex (R"((\d{1,18}))")))
        return { std::stoll (m[1]), 0.0, text };

    if (std::regex_match (text, m, std::regex (R"((\d+(?:\.\d*)?)s)")))
        return { std::nullopt, std::stod (m[1]), text };

    if (std::regex_match (text, m, std::regex (R"((\d+):([0-5]\d(?:\.\d*)?))")))
        return { std::nullopt, std::stod (m[1]) * 60.0 + std::stod (m[2]), text };

    throw Error ("cannot read the time \"" + text + "\": give a sample (48000), seconds (12.5s) or minutes and seconds (1:02.5)", 2);
}

void loadStateBytes (PluginProcessor& processor, const std::string& bytes, const fs::path& path)
{
    auto notOurs = [&path] (const std::string& why)
    { return Error (displayName (path) + " is not a state of Ostra Tolvane: " + why); };

    // Sizes are passed on as int, so anything larger than half the int range is refused up front.
    if (bytes.size() > (size_t) std::numeric_limits<int>::max() / 2)
        throw notOurs ("too large");

    // The XML `ostra state show` prints reads as well as the blob the plug-in saves.
    const auto start = bytes.find_first_not_of (" \t\r\n");

    // A first non-blank '<' means XML text. It is packed into a binary blob in the same form as
    // copyXmlToBinary produces, then loaded the same way as a saved blob.
    if (start != std::string::npos && bytes[start] == '<')
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));

        if (xml == nullptr)
            throw notOurs ("its XML does not parse");

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

        if (! state::load (processor.apvts, blob.getData(), (int) blob.getSize()))
            throw notOurs ("no <OstraState> root");

        return;
    }

    if (! state::load (processor.apvts, bytes.data(), (int) bytes.size()))
        throw notOurs ("no state blob with readable XML and an <OstraState> root");
}

void ProcessorSettings::prepare (std::ostream& warnings, std::istream* standardInput)
{
    if (stateFile.has_value())
        stateBytes = readWholeFile (*stateFile, "state ", standardInput);

    // Everything is tried once on a processor of its own, so that nothing fails half-way.
    const auto processor = makeProcessor();
    // The --set and --at assignments are checked together against the trial processor's parameter
    // ranges.
    std::vector<Assignment> given (sets.begin(), sets.end());

    for (const auto& change : changes)
        given.push_back (change.assignment);

    std::string notes;

    for (const auto& assignment : given)
    {
        // In strict mode the first out-of-range value throws, with the note cut at its first ';'.
        // Otherwise every note is collected as a warning.
        if (const auto note = rangeNote (findParameter (*processor, assignment.id), assignment); ! note.empty())
        {
            if (strict)
                throw Error (note.substr (0, note.find (';')));

            notes += "ostra: warning: " + note + "\n";
        }
    }

    // Printed only after the whole loop, so a strict failure prints no warnings at all.
    warnings << notes;
}

std::unique_ptr<PluginProcessor> ProcessorSettings::makeProcessor() const
{
    auto processor = std::make_unique<PluginProcessor>();

    for (const auto& setting : preset)
        applyAssignment (*processor, setting);

    if (stateFile.has_value())
        loadStateBytes (*processor, stateBytes, *stateFile);

    for (const auto& set : sets)
        applyAssignment (*processor, set);

    return processor;
}

/** Reports the tempo given on the command line, or none, and the position. */
struct OfflineRun::PlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Always reports playing, with the position in samples. The tempo is reported only when
        // --bpm was given.
        info.setTimeInSamples (position);
        info.setIsPlaying (true);

        if (tempo.has_value())
            info.setBpm (*tempo);

        return info;
    }

    std::optional<double> tempo;
    int64_t position = 0;
};

OfflineRun::OfflineRun (PluginProcessor& p, double sampleRate, const ProcessorSettings& settings)
    : processor (p), playHead (std::make_unique<PlayHead>()), size (settings.blockSize), buffer (2, settings.blockSize)
{
    for (const auto& change : settings.changes)
        changes.emplace_back (change.when.at (sampleRate), change.assignment);

    // stable_sort keeps the command-line order of changes at the same sample, so the later one is
    // applied last and wins.
    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first; });

    playHead->tempo = settings.bpm;
    // The play head and rate are set before prepareToPlay. The destructor detaches the play head
    // again, because this object owns it.
    processor.setPlayHead (playHead.get());
    processor.setRateAndBufferSizeDetails (sampleRate, size);
    processor.prepareToPlay (sampleRate, size);
}

OfflineRun::~OfflineRun()
{
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

int64_t OfflineRun::position() const noexcept
{
    return playHead->position;
}

void OfflineRun::process (juce::AudioBuffer<float>& audio, int n)
{
    const auto start = playHead->position;

    // Changes take effect at block starts. With blocks of 512, a change at sample 1000 is applied
    // before the block that starts at 1024.
    while (nextChange < changes.size() && changes[nextChange].first <= start)
        applyAssignment (processor, changes[nextChange++].second);

    // Wraps the first n frames of the caller's channels without copying, so a short last block is
    // processed at its real length.
    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, n);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    playHead->position = start + n;
}
ProcessorSettings ProcessorSettings::read (const Options& options)
{
    ProcessorSettings settings;

    if (const auto state = options.value (stateOption.name))
        settings.stateFile = pathFromArgument (*state);

    if (const auto name = options.value (presetOption.name))
    {
        if (settings.stateFile.has_value())
            throw Error ("give --preset or --state, not both", 2);

        const auto& table = presets::factoryPresets();
        const auto wanted = juce::String::fromUTF8 (name->c_str());
        const auto found = std::find_if (table.begin(), table.end(), [&wanted] (const presets::FactoryPreset& p)
                                         { return wanted.equalsIgnoreCase (p.name); });

        if (found == table.end())
        {
            juce::StringArray names;

            for (const auto& p : table)
                names.add (p.name);

            throw Error ("no factory preset \"" + *name + "\" (did you mean \"" + closestOf (wanted, names).toStdString() + "\"? 'ostra presets' lists them)", 2);
        }

        for (const auto* setting : found->settings)
            settings.preset.push_back (parseAssignment (setting));
    }

    for (const auto& set : options.values (setOption.name))
        settings.sets.push_back (parseAssignment (juce::String::fromUTF8 (set.c_str())));

    for (const auto& at : options.values (atOption.name))
    {
        // TIME:ID=VALUE, where TIME may itself hold a colon (1:02.5): the ID follows the last one.
        const auto equals = at.find ('=');
        // The split is the last ':' before the '='. In "1:02.5:gain=3" the time is "1:02.5" and
        // the rest is "gain=3". A split at 0 means no time was given.
        const auto split = equals == std::string::npos ? std::string::npos : at.rfind (':', equals);

        if (split == std::string::npos || split == 0)
            throw Error ("--at needs TIME:ID=VALUE (TIME a sample, 12.5s or 1:02.5), got \"" + at + "\"", 2);

        settings.changes.push_back ({ parseTimePoint (at.substr (0, split)), parseAssignment (juce::String::fromUTF8 (at.substr (split + 1).c_str())) });
    }

    if (const auto bpm = options.value (bpmOption.name))
    {
        char* end = nullptr;
        const auto tempo = std::strtod (bpm->c_str(), &end);

        // A play head may report 0 BPM: the synced LFOs then stand still.
        if (bpm->empty() || *end != 0 || ! (tempo >= 0.0 && tempo <= 1000.0))
            throw Error ("--bpm needs a tempo from 0 to 1000 BPM, got \"" + *bpm + "\"", 2);

        settings.bpm = tempo;
    }

    // --block must be between 1 and 65536, and defaults to 512 samples.
    settings.blockSize = options.integer (blockOption.name, 1, 65536).value_or (512);
    settings.strict = options.has (strictOption.name);

    return settings;
}
} // namespace ostra::cli
