#pragma once

#include "Files.h"
#include "Options.h"
#include "ParameterText.h"

#include <optional>

namespace ostra::cli
{
/** The options ProcessorSettings::read takes, declared once for every command that starts a
    processor (each takes those it lists). */
inline constexpr Options::Declaration presetOption { "--preset", Options::Kind::value, "NAME", "a factory preset instead ('ostra presets' lists them)" };
inline constexpr Options::Declaration stateOption { "--state", Options::Kind::value, "FILE", "a saved state (or the XML 'ostra state show' prints), applied first", false, true };
inline constexpr Options::Declaration setOption { "--set", Options::Kind::value, "ID=VALUE", "a parameter's plain value (xover1=800, b2Shape=\"Saw Up\", sync=off);\n"
                                                                                             "one beyond its range is clamped, with a warning",
                                                  true };
inline constexpr Options::Declaration strictOption { "--strict", Options::Kind::flag, "", "refuse a value beyond its range instead" };
inline constexpr Options::Declaration atOption { "--at", Options::Kind::value, "TIME:ID=VALUE", "a change before the first block that starts at TIME: a sample,\n"
                                                                                                "seconds (12.5s) or minutes and seconds (1:02.5)",
                                                 true };
inline constexpr Options::Declaration bpmOption { "--bpm", Options::Kind::value, "X", "the tempo the play head reports, 0 to 1000 (default: none, 120)" };
inline constexpr Options::Declaration blockOption { "--block", Options::Kind::value, "N", "block size, 1 to 65536 (default 512)" };

/** When a timed change happens: a sample ("48000"), seconds ("12.5s") or minutes and seconds
    ("1:02.5"). */
struct TimePoint
{
    std::optional<int64_t> sample;
    double seconds = 0.0;
    std::string text;

    /** The sample at this rate. */
    int64_t at (double sampleRate) const;
};

/** Reads a time point; throws Error naming the text. */
TimePoint parseTimePoint (const std::string& text);

/** A parameter change before the first block that starts at or after its time, as host automation. */
struct TimedChange
{
    TimePoint when;
    Assignment assignment;
};

/** How the processors of a command start: a factory preset or a state file (read once), then
    --set values; and how they run offline: the tempo the play head reports (none: the processor's
    120 BPM), the block size and the timed changes. */
struct ProcessorSettings
{
    std::vector<Assignment> preset; ///< a factory preset's settings, applied first
    std::optional<fs::path> stateFile;
    std::string stateBytes;
    std::vector<Assignment> sets;
    std::vector<TimedChange> changes;
    std::optional<double> bpm;
    int blockSize = 512;
    bool strict = false; ///< a value beyond its parameter's range is an error, not a warning

    /** From the options a command was given (those it takes): --preset (a factory preset's name,
        in any letter case), --state, --set, --at, --bpm, --block and --strict. Throws Error naming
        a malformed one; nothing is read from disk yet. */
    static ProcessorSettings read (const Options& options);

    /** Reads the state file once ("-": from standardInput) and checks every value and change;
        throws Error before any work.
        A value beyond its range is used clamped, with a line on warnings ("ostra: warning: ..."),
        or is an Error when strict. */
    void prepare (std::ostream& warnings, std::istream* standardInput = nullptr);

    /** A new processor with the preset or the state, then the sets, applied. */
    std::unique_ptr<PluginProcessor> makeProcessor() const;
};

/** Loads a state file's bytes into the processor: a saved state blob, or the XML that
    `ostra state show` prints. Throws Error when they are neither. */
void loadStateBytes (PluginProcessor& processor, const std::string& bytes, const fs::path& path);

/** The processor driven as a host would drive it offline: prepared at the sample rate, a play head
    that reports the tempo given (or none) and the position, the timed changes applied before the
    first block that starts at or after them. */
class OfflineRun
{
public:
    OfflineRun (PluginProcessor& processor, double sampleRate, const ProcessorSettings& settings);
    ~OfflineRun();

    /** Processes the first n frames of buffer (n <= the block size) in place, as the next block. */
    void process (juce::AudioBuffer<float>& buffer, int n);

    /** The sample the next block starts at. */
    int64_t position() const noexcept;

    /** A buffer of the block size to read into. */
    juce::AudioBuffer<float>& blockBuffer() noexcept { return buffer; }

    int blockSize() const noexcept { return size; }

private:
    struct PlayHead;
    PluginProcessor& processor;
    std::unique_ptr<PlayHead> playHead;
    std::vector<std::pair<int64_t, Assignment>> changes;
    size_t nextChange = 0;
    int size;
    juce::AudioBuffer<float> buffer;
};
} // namespace ostra::cli
