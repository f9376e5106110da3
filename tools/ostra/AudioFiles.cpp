#include "AudioFiles.h"

#include "Cli.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
    #include <windows.h>
    #define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif

#include <sndfile.h>
#include <soxr.h>

#include <cstring>
#include <fstream>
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

    /** A chunk's size and, for a small one, its bytes, through libsndfile's chunk API (WAV, RF64,
        AIFF and CAF); nothing when the file has no such chunk. */
    struct Chunk
    {
        uint32_t size = 0;
        std::vector<uint8_t> bytes;
    };

    std::optional<Chunk> findChunk (SNDFILE* file, const char* id, bool withBytes)
    {
        SF_CHUNK_INFO query {};
        std::strncpy (query.id, id, sizeof (query.id) - 1);
        query.id_size = (unsigned) std::strlen (query.id);
        auto* iterator = sf_get_chunk_iterator (file, &query);
        SF_CHUNK_INFO info {};

        if (iterator == nullptr || sf_get_chunk_size (iterator, &info) != SF_ERR_NO_ERROR)
            return std::nullopt;

        Chunk chunk { info.datalen, {} };

        if (withBytes)
        {
            if (info.datalen > 256)
                return std::nullopt;

            chunk.bytes.resize (info.datalen);
            info.data = chunk.bytes.data();

            if (sf_get_chunk_data (iterator, &info) != SF_ERR_NO_ERROR)
                return std::nullopt;
        }

        return chunk;
    }

    uint64_t littleEndian (const uint8_t* bytes, int count)
    {
        uint64_t value = 0;

        for (int i = count; --i >= 0;)
            value = (value << 8) | bytes[i];

        return value;
    }

    uint64_t bigEndian (const uint8_t* bytes, int count)
    {
        uint64_t value = 0;

        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];

        return value;
    }

    /** Up to count bytes from offset, fewer at the end of the file. */
    std::vector<uint8_t> readBytes (const fs::path& path, uint64_t offset, size_t count)
    {
        std::ifstream in (path, std::ios::binary);
        std::vector<uint8_t> bytes (count);
        in.seekg ((std::streamoff) offset);

        if (! in)
            return {};

        in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) count);
        bytes.resize ((size_t) in.gcount());
        return bytes;
    }

    /** The byte count of a W64 file's data chunk: W64 names its chunks by GUID, with 64-bit sizes
        that count the chunk's 24-byte header, each chunk starting on a multiple of 8. */
    std::optional<uint64_t> w64DataBytes (const fs::path& path)
    {
        static const uint8_t dataGuid[16] = { 'd', 'a', 't', 'a', 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
        uint64_t offset = 40; // the riff GUID and size, the wave GUID

        for (int chunks = 0; chunks < 64; ++chunks)
        {
            const auto header = readBytes (path, offset, 24);

            if (header.size() < 24)
                return std::nullopt;

            const auto size = littleEndian (header.data() + 16, 8);

            if (std::equal (header.begin(), header.begin() + 16, dataGuid))
                return size >= 24 ? std::optional<uint64_t> (size - 24) : std::nullopt;

            if (size < 24)
                return std::nullopt;

            offset += (size + 7) / 8 * 8;
        }

        return std::nullopt;
    }

    /** True when an MP3's first frame holds a Xing, Info or VBRI header with the stream's frame
        count, from which the decoder knows the exact length; without one the length is only an
        estimate from the file's size. */
    bool mp3CountsItsFrames (const fs::path& path)
    {
        uint64_t offset = 0;
        auto head = readBytes (path, 0, 10);

        // An ID3v2 tag (maybe with a footer) comes before the first frame.
        if (head.size() == 10 && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
            offset = 10 + ((uint64_t) (head[6] & 0x7f) << 21 | (uint64_t) (head[7] & 0x7f) << 14 | (uint64_t) (head[8] & 0x7f) << 7 | (head[9] & 0x7f))
                     + ((head[5] & 0x10) != 0 ? 10 : 0);

        const auto frame = readBytes (path, offset, 256);

        if (frame.size() < 64 || frame[0] != 0xff || (frame[1] & 0xe0) != 0xe0)
            return false;

        const auto mpeg1 = ((frame[1] >> 3) & 3) == 3;
        const auto mono = (frame[3] >> 6) == 3;
        const auto sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const auto crc = (frame[1] & 1) == 0 ? 2 : 0;

        for (const auto at : { 4 + sideInfo, 4 + sideInfo + crc })
        {
            const auto* tag = frame.data() + at;

            if (std::memcmp (tag, "Xing", 4) == 0 || std::memcmp (tag, "Info", 4) == 0)
                return (bigEndian (tag + 4, 4) & 1) != 0 && bigEndian (tag + 8, 4) > 0;
        }

        return std::memcmp (frame.data() + 36, "VBRI", 4) == 0 && bigEndian (frame.data() + 36 + 14, 4) > 0;
    }

    /** True for a 32-bit data size that a writer streaming to a pipe leaves in the header, unable
        to go back and fill it in: 0, all ones (ffmpeg), 0x7fffffff, and sox's 0x7ffff000. */
    bool streamedSize (uint64_t bytes)
    {
        return bytes == 0 || bytes == 0xffffffffu || bytes == 0x7fffffffu || bytes == 0x7ffff000u;
    }

    /** The exact frame count a file's header states, when it states one: the data chunk's size
        (WAV, AIFF's frame count, CAF after its 4-byte edit count, RF64's ds64 chunk, W64's data
        chunk), FLAC's STREAMINFO, an Ogg stream's last granule position, an MP3's Xing or VBRI
        header. A streamed header that leaves the length open (see streamedSize), or a compressed
        stream without a count, states none: its length is only known once read. reported is the
        length libsndfile gives, for the formats where it takes it from the header. */
    std::optional<int64_t> statedFrames (SNDFILE* file, const fs::path& path, int format, int channels, std::optional<int64_t> reported)
    {
        const auto bytesPerFrame = (uint64_t) bytesPerSample (format) * (uint64_t) channels;
        const auto frames = [bytesPerFrame] (uint64_t bytes)
        { return bytesPerFrame > 0 ? std::optional<int64_t> ((int64_t) (bytes / bytesPerFrame)) : std::nullopt; };

        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV:
            case SF_FORMAT_WAVEX:
                if (bytesPerFrame == 0)
                {
                    const auto fact = findChunk (file, "fact", true);
                    return fact.has_value() && fact->bytes.size() >= 4 ? std::optional<int64_t> ((int64_t) littleEndian (fact->bytes.data(), 4)) : std::nullopt;
                }

                if (const auto data = findChunk (file, "data", false); data.has_value() && ! streamedSize (data->size))
                    return frames (data->size);

                return std::nullopt;

            case SF_FORMAT_RF64:
                if (const auto ds64 = findChunk (file, "ds64", true); ds64.has_value() && ds64->bytes.size() >= 24)
                    return bytesPerFrame > 0 ? frames (littleEndian (ds64->bytes.data() + 8, 8)) : std::optional<int64_t> ((int64_t) littleEndian (ds64->bytes.data() + 16, 8));

                return std::nullopt;

            case SF_FORMAT_W64:
                if (const auto bytes = w64DataBytes (path))
                    return frames (*bytes);

                return std::nullopt;

            case SF_FORMAT_AIFF:
                if (const auto comm = findChunk (file, "COMM", true); comm.has_value() && comm->bytes.size() >= 6)
                {
                    // sox, writing to a pipe, states as many frames as 0x7f000000 bytes hold.
                    const auto count = bigEndian (comm->bytes.data() + 2, 4);

                    if (count > 0 && (bytesPerFrame == 0 || count != 0x7f000000u / bytesPerFrame))
                        return (int64_t) count;
                }

                return std::nullopt;

            case SF_FORMAT_CAF:
                if (const auto data = findChunk (file, "data", false); data.has_value() && data->size >= 4 && data->size != 0xffffffffu)
                    return frames (data->size - 4);

                return std::nullopt;

            case SF_FORMAT_FLAC:
            case SF_FORMAT_OGG:
                return reported.has_value() && *reported > 0 ? reported : std::nullopt;

            case SF_FORMAT_MPEG:
                return reported.has_value() && mp3CountsItsFrames (path) ? reported : std::nullopt;

            default:
                return std::nullopt;
        }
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

    /** The output format an extension (".wav") asks for, 0 when there is none. */
    int containerFor (std::string extension)
    {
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

    int outputFormat (const fs::path& target, const std::string& extension, std::optional<int> bits)
    {
        const auto container = containerFor (extension);

        if (container == 0)
            throw Error ("cannot write " + displayName (target) + ": unknown output format \"" + extension + "\" (use .wav, .aif, .caf, .flac, .ogg or .opus)", 2);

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

    /** The rate a file of this format gets for audio at sampleRate: Opus takes only 8, 12, 16, 24
        and 48 kHz, and anything else is resampled to 48 kHz, the rate Opus works at. */
    double fileRateFor (int format, double sampleRate)
    {
        if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS)
            return sampleRate;

        for (const auto opusRate : { 8000.0, 12000.0, 16000.0, 24000.0, 48000.0 })
            if (sampleRate == opusRate)
                return sampleRate;

        return 48000.0;
    }
} // namespace

AudioReader::AudioReader (const fs::path& path, std::istream* standardInput)
    : file (path), name (isStandardStream (path) ? "standard input" : displayName (path))
{
    if (isStandardStream (path))
    {
        if (standardInput == nullptr)
            throw Error ("cannot read audio from standard input here");

        spooled = std::make_unique<SpooledInput> (*standardInput);
    }
    else
    {
        requireFile (path, "input ");
    }

    const auto& source = spooled != nullptr ? spooled->path() : path;
    SF_INFO info {};
    handle = openFile (source, SFM_READ, info);

    if (handle == nullptr)
        throw Error ("cannot read input " + name + ": not an audio file ostra reads (WAV, RF64, W64, AIFF, AIFF-C, CAF, FLAC, Ogg Vorbis, Opus, MP3): "
                     + std::string (sf_strerror (nullptr)));

    rate = (double) info.samplerate;
    channels = info.channels;
    format = info.format;

    if (channels < 1 || channels > 2)
    {
        // The destructor does not run for a constructor that throws.
        sf_close (std::exchange (handle, nullptr));
        throw Error ("input " + name + " has " + std::to_string (channels) + " channels; only mono and stereo files can be rendered");
    }

    // Ogg files whose end is missing report no length at all.
    const auto lengthKnown = info.frames < SF_COUNT_MAX;
    const auto reported = lengthKnown ? std::optional<int64_t> (info.frames) : std::nullopt;
    available = reported.value_or (std::numeric_limits<int64_t>::max());
    promised = statedFrames (handle, source, format, channels, reported);
    estimated = promised.has_value() ? promised : reported;
}

AudioReader::~AudioReader()
{
    if (handle != nullptr)
        sf_close (handle);
}

std::string AudioReader::truncation() const
{
    return name + " is truncated: its header promises " + std::to_string (promised.value_or (0)) + " frames, it holds "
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

    if (finished)
        return 0;

    interleaved.resize ((size_t) n * (size_t) channels);
    auto got = (int) sf_readf_float (handle, interleaved.data(), n);
    auto ended = got < n;

    if (got < 0 || sf_error (handle) != SF_ERR_NO_ERROR)
    {
        // A decoder that loses its way after some of the data has found the file cut short: what
        // it gave is kept, and the truncation check says the rest.
        if (position + std::max (got, 0) == 0)
            throw Error ("cannot read input " + name + ": " + sf_strerror (handle));

        got = std::max (got, 0);
        ended = true;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < got; ++i)
    {
        left[i] = interleaved[(size_t) (i * channels)];
        right[i] = interleaved[(size_t) (i * channels + channels - 1)];
    }

    position += got;

    if (ended)
    {
        available = position;
        finished = true;
    }

    return got;
}

void AudioWriter::check (const fs::path& target, const std::string& extension, double sampleRate, std::optional<int> bits)
{
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = 2;
    info.format = outputFormat (target, extension, bits);

    info.samplerate = (int) fileRateFor (info.format, sampleRate);

    if (! sf_format_check (&info))
        throw Error ("cannot write " + containerName (info.format) + " at " + std::to_string ((int) sampleRate) + " Hz");
}

/** A stereo stream resampler, libsoxr at its very high quality (linear phase). */
struct AudioWriter::Resampler
{
    Resampler (double from, double to)
    {
        const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
        soxr_error_t error = nullptr;
        state = soxr_create (from, to, 2, &error, &io, &quality, nullptr);

        if (error != nullptr)
            throw Error (std::string ("cannot resample: ") + error);
    }

    ~Resampler() { soxr_delete (state); }

    /** Resamples n frames (none: the end of the stream, flushing what the filter holds); returns
        the output frames, in out. */
    const std::vector<float>& process (const float* frames, size_t n)
    {
        out.clear();
        std::vector<float> chunk (8192 * 2);
        size_t used = 0;

        // At the end, the input is null and soxr gives what it holds until it gives nothing.
        do
        {
            size_t taken = 0, made = 0;

            if (const auto error = soxr_process (state, frames == nullptr ? nullptr : frames + 2 * used, n - used, &taken, chunk.data(), 8192, &made))
                throw Error (std::string ("cannot resample: ") + error);

            used += taken;
            out.insert (out.end(), chunk.begin(), chunk.begin() + (std::ptrdiff_t) (2 * made));

            if (frames == nullptr ? made == 0 : used == n && made < 8192)
                break;
        } while (true);

        return out;
    }

    soxr_t state = nullptr;
    std::vector<float> out;
};

AudioWriter::AudioWriter (const fs::path& path, const fs::path& targetName, const std::string& extension, double sampleRate, std::optional<int> bits)
    : target (targetName)
{
    check (targetName, extension, sampleRate, bits);
    SF_INFO info {};
    info.format = outputFormat (targetName, extension, bits);
    rate = fileRateFor (info.format, sampleRate);
    info.samplerate = (int) rate;
    info.channels = 2;

    if (rate != sampleRate)
        resampler = std::make_unique<Resampler> (sampleRate, rate);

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
        interleaved[(size_t) (2 * i)] = left[i];
        interleaved[(size_t) (2 * i + 1)] = right[i];
    }

    if (resampler != nullptr)
    {
        const auto& resampled = resampler->process (interleaved.data(), (size_t) n);
        writeInterleaved (resampled.data(), resampled.size() / 2);
    }
    else
    {
        writeInterleaved (interleaved.data(), (size_t) n);
    }
}

void AudioWriter::writeInterleaved (const float* frames, size_t n)
{
    for (size_t i = 0; i < 2 * n; ++i)
    {
        const auto magnitude = std::abs (frames[i]);
        largest = std::max (largest, magnitude);
        beyond += magnitude > 1.0f ? 1 : 0;
    }

    if (sf_writef_float (handle, frames, (sf_count_t) n) != (sf_count_t) n)
        throw Error ("cannot write " + displayName (target) + ": " + sf_strerror (handle));
}

void AudioWriter::close()
{
    // What the resampler's filter still holds is the end of the audio.
    if (resampler != nullptr && handle != nullptr)
    {
        const auto& rest = resampler->process (nullptr, 0);
        writeInterleaved (rest.data(), rest.size() / 2);
    }

    if (handle != nullptr && sf_close (std::exchange (handle, nullptr)) != 0)
        throw Error ("cannot write " + displayName (target) + ": the file could not be finished");
}
} // namespace ostra::cli
