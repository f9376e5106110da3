#include "AudioFiles.h"

#include "Cli.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
    #include <windows.h>
    #define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif

#include <sndfile.h>

#include <regex>
#include <utility>

namespace ostra::cli
{
namespace
{
    SNDFILE* openFile (const fs::path& path, int mode, SF_INFO& info)
    {
#if JUCE_WINDOWS
        return sf_wchar_open (path.c_str(), mode, &info);
#else
        return sf_open (path.c_str(), mode, &info);
#endif
    }

    /** Bytes per sample of an uncompressed sub-format, 0 for any other. */
    int bytesPerSample (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW:
                return 1;
            case SF_FORMAT_PCM_16:
                return 2;
            case SF_FORMAT_PCM_24:
                return 3;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
                return 4;
            case SF_FORMAT_DOUBLE:
                return 8;
            default:
                return 0;
        }
    }

    /** The frame count the header of an uncompressed file declares, read from libsndfile's log of
        the header (libsndfile itself reports only the frames the file holds): a fact or ds64
        chunk's frame count, or the size of the data chunk ("data" in WAV and W64, "SSND" in AIFF). */
    std::optional<int64_t> declaredFrames (SNDFILE* file, int format, int channels)
    {
        char log[16384] {};
        sf_command (file, SFC_GET_LOG_INFO, log, sizeof (log));
        const auto bytesPerFrame = (int64_t) bytesPerSample (format) * channels;
        const auto container = format & SF_FORMAT_TYPEMASK;
        std::optional<int64_t> declared;
        const std::regex frames (R"(^\s*[Ff]rames\s*:\s*(\d+))"), chunk (R"(^\s*(data|SSND)\s*:\s*(\d+))");
        std::istringstream lines (log);

        for (std::string line; std::getline (lines, line);)
        {
            std::smatch m;
            std::optional<int64_t> value;

            if (std::regex_search (line, m, frames))
            {
                value = std::stoll (m[1]);
            }
            else if (bytesPerFrame > 0 && std::regex_search (line, m, chunk))
            {
                auto bytes = std::stoll (m[2]);
                bytes -= m[1] == "SSND" ? 8 : (container == SF_FORMAT_W64 ? 24 : 0);
                value = std::max<int64_t> (0, bytes) / bytesPerFrame;
            }

            if (value.has_value())
                declared = std::max (declared.value_or (0), *value);
        }

        return declared;
    }

    std::string containerName (int format)
    {
        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV:
            case SF_FORMAT_WAVEX:
                return "WAV";
            case SF_FORMAT_RF64:
                return "RF64";
            case SF_FORMAT_W64:
                return "W64";
            case SF_FORMAT_AIFF:
                return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 || (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? "AIFF" : "AIFF-C";
            case SF_FORMAT_CAF:
                return "CAF";
            case SF_FORMAT_FLAC:
                return "FLAC";
            case SF_FORMAT_OGG:
                return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? "Opus" : "Ogg Vorbis";
            case SF_FORMAT_MPEG:
                return "MP3";
            default:
                return "audio";
        }
    }

    /** The output format an extension asks for, 0 when there is none. */
    int containerFor (const fs::path& target)
    {
        auto extension = target.extension().string();
        std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c)
                        { return (char) std::tolower (c); });

        if (extension == ".wav")
            return SF_FORMAT_WAV;
        if (extension == ".aif" || extension == ".aiff")
            return SF_FORMAT_AIFF;
        if (extension == ".caf")
            return SF_FORMAT_CAF;
        if (extension == ".flac")
            return SF_FORMAT_FLAC;
        if (extension == ".ogg" || extension == ".oga")
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        if (extension == ".opus")
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        return 0;
    }

    int outputFormat (const fs::path& target, std::optional<int> bits)
    {
        const auto container = containerFor (target);

        if (container == 0)
            throw Error ("cannot write " + displayName (target) + ": unknown output format (use .wav, .aif, .caf, .flac, .ogg or .opus)", 2);

        if ((container & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
        {
            if (bits.has_value())
                throw Error ("--bits does not apply to " + containerName (container) + ": it has no integer sample depths", 2);

            return container;
        }

        if (container == SF_FORMAT_FLAC)
        {
            if (bits == 32)
                throw Error ("cannot write 32-bit FLAC: FLAC takes --bits 16 or 24", 2);

            return container | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
        }

        // 32 stands for 32-bit float, the default.
        return container | (bits == 16 ? SF_FORMAT_PCM_16 : (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT));
    }
} // namespace

AudioReader::AudioReader (const fs::path& path)
    : file (path)
{
    requireFile (path, "input ");
    SF_INFO info {};
    handle = openFile (path, SFM_READ, info);

    if (handle == nullptr)
        throw Error ("cannot read input " + displayName (path) + ": not an audio file ostra reads (WAV, RF64, W64, AIFF, AIFF-C, CAF, FLAC, Ogg Vorbis, Opus, MP3): "
                     + std::string (sf_strerror (nullptr)));

    rate = (double) info.samplerate;
    channels = info.channels;
    format = info.format;

    if (channels < 1 || channels > 2)
    {
        // The destructor does not run for a constructor that throws.
        sf_close (std::exchange (handle, nullptr));
        throw Error ("input " + displayName (path) + " has " + std::to_string (channels) + " channels; only mono and stereo files can be rendered");
    }

    // Ogg files whose end is missing report no length at all.
    const auto lengthKnown = info.frames < SF_COUNT_MAX;
    available = lengthKnown ? info.frames : 0;

    if (const auto declared = declaredFrames (handle, format, channels))
        promised = std::max (*declared, available);
    else if (lengthKnown)
        promised = info.frames;

    if (! lengthKnown)
        available = std::numeric_limits<int64_t>::max();
}

AudioReader::~AudioReader()
{
    if (handle != nullptr)
        sf_close (handle);
}

std::string AudioReader::truncation() const
{
    return displayName (file) + " is truncated: its header promises " + std::to_string (promised.value_or (0)) + " frames, it holds "
           + std::to_string (available);
}

void AudioReader::refuseIfShort (bool allowed, const std::string& verb) const
{
    if (knownToBeShort() && ! allowed)
        throw Error (truncation() + " (" + verb + " what is there with --allow-truncated)");
}

std::string AudioReader::formatName() const
{
    const auto sub = format & SF_FORMAT_SUBMASK;
    std::string depth;

    switch (sub)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            depth = ", 8-bit integer";
            break;
        case SF_FORMAT_PCM_16:
            depth = ", 16-bit integer";
            break;
        case SF_FORMAT_PCM_24:
            depth = ", 24-bit integer";
            break;
        case SF_FORMAT_PCM_32:
            depth = ", 32-bit integer";
            break;
        case SF_FORMAT_FLOAT:
            depth = ", 32-bit float";
            break;
        case SF_FORMAT_DOUBLE:
            depth = ", 64-bit float";
            break;
        default:
            break;
    }

    return containerName (format) + depth;
}

int AudioReader::read (juce::AudioBuffer<float>& buffer, int n)
{
    jassert (buffer.getNumChannels() >= 2 && buffer.getNumSamples() >= n);
    interleaved.resize ((size_t) n * (size_t) channels);
    const auto got = (int) sf_readf_float (handle, interleaved.data(), n);

    if (got < 0 || sf_error (handle) != SF_ERR_NO_ERROR)
    {
        // A decoder that loses its way at the end of the data has found the file cut short.
        if (got <= 0 && position > 0)
        {
            available = position;
            return 0;
        }

        throw Error ("cannot read input " + displayName (file) + ": " + sf_strerror (handle));
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < got; ++i)
    {
        left[i] = interleaved[(size_t) (i * channels)];
        right[i] = interleaved[(size_t) (i * channels + channels - 1)];
    }

    position += got;

    if (got < n)
        available = position;

    return got;
}

void AudioWriter::check (const fs::path& target, double sampleRate, std::optional<int> bits)
{
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = 2;
    info.format = outputFormat (target, bits);

    if (! sf_format_check (&info))
    {
        if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
            throw Error ("cannot write Opus at " + std::to_string ((int) sampleRate) + " Hz: Opus takes 8, 12, 16, 24 or 48 kHz");

        throw Error ("cannot write " + containerName (info.format) + " at " + std::to_string ((int) sampleRate) + " Hz");
    }
}

AudioWriter::AudioWriter (const fs::path& path, const fs::path& targetName, double sampleRate, std::optional<int> bits)
    : target (targetName)
{
    check (targetName, sampleRate, bits);
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = 2;
    info.format = outputFormat (targetName, bits);
    handle = openFile (path, SFM_WRITE, info);

    if (handle == nullptr)
        throw Error ("cannot write " + displayName (target) + ": " + sf_strerror (nullptr));

    const auto sub = info.format & SF_FORMAT_SUBMASK;
    integer = sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24;

    // Integer samples beyond full scale are clipped, not wrapped round.
    if (integer)
        sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter()
{
    if (handle != nullptr)
        sf_close (handle);
}

void AudioWriter::write (const juce::AudioBuffer<float>& buffer, int n)
{
    interleaved.resize ((size_t) n * 2);
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    for (int i = 0; i < n; ++i)
    {
        for (const auto v : { left[i], right[i] })
        {
            const auto magnitude = std::abs (v);
            largest = std::max (largest, magnitude);
            beyond += magnitude > 1.0f ? 1 : 0;
        }

        interleaved[(size_t) (2 * i)] = left[i];
        interleaved[(size_t) (2 * i + 1)] = right[i];
    }

    if (sf_writef_float (handle, interleaved.data(), n) != n)
        throw Error ("cannot write " + displayName (target) + ": " + sf_strerror (handle));
}

void AudioWriter::close()
{
    if (handle != nullptr && sf_close (std::exchange (handle, nullptr)) != 0)
        throw Error ("cannot write " + displayName (target) + ": the file could not be finished");
}
} // namespace ostra::cli
