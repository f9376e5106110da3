#pragma once

#include "Files.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

struct sf_private_tag;

namespace ostra::cli
{
/** An audio file read with libsndfile: WAV (also 64-bit float and WAVE_FORMAT_EXTENSIBLE), RF64,
    W64, AIFF and AIFF-C, CAF, FLAC, Ogg Vorbis, Opus and MP3, mono or stereo, in blocks. */
class AudioReader
{
public:
    /** Opens the file ("-": standard input, read whole from standardInput first); throws Error
        naming it and the problem (no such file, a folder, not audio libsndfile can read, more than
        two channels). */
    explicit AudioReader (const fs::path& path, std::istream* standardInput = nullptr);
    ~AudioReader();

    AudioReader (const AudioReader&) = delete;
    AudioReader& operator= (const AudioReader&) = delete;

    double sampleRate() const noexcept { return rate; }
    int numChannels() const noexcept { return channels; }

    /** The frames the file's header promises, when it states an exact length. */
    std::optional<int64_t> promisedFrames() const noexcept { return promised; }

    /** The promise, or libsndfile's estimate where the header states no exact length (an MP3
        without a Xing header), for progress; nothing when even that is unknown. */
    std::optional<int64_t> expectedFrames() const noexcept { return estimated; }

    /** The frames that can be read: the promise, or fewer when the data stops short. */
    int64_t availableFrames() const noexcept { return available; }

    /** Frames counted as read so far. */
    int64_t framesRead() const noexcept { return position; }

    /** True when the header promises more frames than the file holds (known at once for
        uncompressed files, only after reading for compressed ones). */
    bool knownToBeShort() const noexcept { return promised.has_value() && available < *promised; }

    /** "cut.wav is truncated: its header promises 240000 frames, it holds 12476". */
    std::string truncation() const;

    /** Throws Error when the file is known to be short and that is not allowed; verb names what
        --allow-truncated would do ("render", "analyze"). Checked before reading and again after,
        since compressed files are known to be short only once read. */
    void refuseIfShort (bool allowed, const std::string& verb) const;

    /** "WAV, 24-bit integer" and the like. */
    std::string formatName() const;

    const fs::path& path() const noexcept { return file; }

    /** The file's name in messages: its path, or "standard input". */
    const std::string& displayedName() const noexcept { return name; }

    /** Reads up to n frames into channels 0 and 1 of buffer from sample 0 (a mono file feeds both);
        returns the frames read, fewer only at the end of the data. Throws Error on a read error. */
    int read (juce::AudioBuffer<float>& buffer, int n);

private:
    fs::path file;
    std::string name;
    std::unique_ptr<SpooledInput> spooled;
    sf_private_tag* handle = nullptr;
    double rate = 0.0;
    int channels = 0, format = 0;
    std::optional<int64_t> promised, estimated;
    int64_t available = 0, position = 0;
    bool finished = false;
    std::vector<float> interleaved;
};

/** An audio file written with libsndfile, its format chosen by the extension: .wav, .aif/.aiff,
    .caf (32-bit float, or 16/24-bit integer with --bits), .flac (24-bit, or 16), .ogg/.oga (Vorbis)
    and .opus. Values beyond full scale stay in float files; integer files clip them, and count.
    Opus takes 8, 12, 16, 24 and 48 kHz: audio at any other rate is resampled to 48 kHz on the way
    to the file (libsoxr, very high quality, linear phase). */
class AudioWriter
{
public:
    /** Checks that the extension (".wav") names a format that takes this rate and bit depth;
        throws Error naming target otherwise. Nothing is written. */
    static void check (const fs::path& target, const std::string& extension, double sampleRate, std::optional<int> bits);

    /** Creates the file at path (a temporary file; target is the name used in messages) in the
        format the extension names. */
    AudioWriter (const fs::path& path, const fs::path& target, const std::string& extension, double sampleRate, std::optional<int> bits);
    ~AudioWriter();

    AudioWriter (const AudioWriter&) = delete;
    AudioWriter& operator= (const AudioWriter&) = delete;

    /** Writes n stereo frames from channels 0 and 1; throws Error when the disk refuses them. */
    void write (const juce::AudioBuffer<float>& buffer, int n);

    /** Finishes the file (headers, last pages); throws Error on failure. */
    void close();

    /** True for integer sample formats, where values beyond full scale are clipped. */
    bool clips() const noexcept { return integer; }

    /** Samples beyond full scale so far (clipped when clips()). */
    int64_t samplesBeyondFullScale() const noexcept { return beyond; }

    /** The largest magnitude written so far. */
    float peak() const noexcept { return largest; }

    /** The rate of the file: the audio's own, or 48 kHz when it had to be resampled. */
    double fileRate() const noexcept { return rate; }

    /** True when the audio is resampled on its way to the file. */
    bool resamples() const noexcept { return resampler != nullptr; }

private:
    /** Writes n interleaved stereo frames at the file's rate. */
    void writeInterleaved (const float* frames, size_t n);

    struct Resampler;
    fs::path target;
    sf_private_tag* handle = nullptr;
    std::unique_ptr<Resampler> resampler;
    double rate = 0.0;
    bool integer = false;
    int64_t beyond = 0;
    float largest = 0.0f;
    std::vector<float> interleaved;
};
} // namespace ostra::cli
