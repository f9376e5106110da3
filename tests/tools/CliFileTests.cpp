// What ostra does with the files it is handed: it never writes over what it reads, leaves nothing
// behind when interrupted or refused, reads every format libsndfile knows, and says what it did.
#include "SignalReport.h"
#include "tools/CliFixture.h"

#include <sndfile.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ostra::test
{
namespace
{
    // Adds helpers that write, read and inspect files in the fixture's folder through libsndfile,
    // so formats are checked by a library other than the one ostra writes with.
    struct FileFixture : CliFixture
    {
        // path ("") is the folder itself, which is used as the base for spellings such as dir +
        // "/./in.wav".
        std::string path (const char* name) const { return file (name).getFullPathName().toStdString(); }

        // Runs the command in process with standardInput as its input, and keeps standard output
        // as raw bytes so audio written to "-" can be saved and decoded.
        Result runBytes (const std::vector<std::string>& args, const std::string& standardInput = {}) const
        {
            std::istringstream in (standardInput);
            std::ostringstream out, err;
            const auto status = cli::run (args, out, err, false, &in);
            return { status, out.str(), err.str() };
        }

        /** Writes a stereo (or mono) buffer with libsndfile in any format it can write. */
        void writeWith (const std::string& name, int format, const juce::AudioBuffer<float>& buffer, int sampleRate = 48000) const
        {
            SF_INFO info {};
            info.samplerate = sampleRate;
            info.channels = buffer.getNumChannels();
            info.format = format;
            auto* handle = sf_open (path (name.c_str()).c_str(), SFM_WRITE, &info);
            // An ASSERT failure in this void helper returns from the helper only, and the calling
            // test keeps running.
            ASSERT_NE (handle, nullptr) << name << ": " << sf_strerror (nullptr);
            // libsndfile takes frames interleaved, so sample c of frame i goes at index i *
            // channels + c.
            std::vector<float> interleaved ((size_t) (buffer.getNumSamples() * buffer.getNumChannels()));

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    interleaved[(size_t) (i * buffer.getNumChannels() + c)] = buffer.getSample (c, i);

            EXPECT_EQ (sf_writef_float (handle, interleaved.data(), buffer.getNumSamples()), buffer.getNumSamples());
            sf_close (handle);
        }

        /** A constant-bitrate MP3 as encoders write it without a Xing or Info frame: libsndfile's
            MP3 less its first frame, which holds that header (and no audio). */
        void writeMp3WithoutXing (const std::string& name, const juce::AudioBuffer<float>& buffer, int sampleRate) const
        {
            SF_INFO info {};
            info.samplerate = sampleRate;
            info.channels = buffer.getNumChannels();
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            auto* handle = sf_open (path ("with-xing.mp3").c_str(), SFM_WRITE, &info);
            ASSERT_NE (handle, nullptr);
            int constant = SF_BITRATE_MODE_CONSTANT;
            // Constant bitrate is set before any samples are written, so every frame has the same
            // size and the first one can be cut off by length.
            sf_command (handle, SFC_SET_BITRATE_MODE, &constant, sizeof (constant));
            std::vector<float> interleaved ((size_t) (buffer.getNumSamples() * buffer.getNumChannels()));
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    interleaved[(size_t) (i * buffer.getNumChannels() + c)] = buffer.getSample (c, i);
            sf_writef_float (handle, interleaved.data(), buffer.getNumSamples());
            sf_close (handle);

            juce::MemoryBlock bytes;
            ASSERT_TRUE (file ("with-xing.mp3").loadFileAsData (bytes));
            const auto* b = static_cast<const uint8_t*> (bytes.getData());
            // The file must open with a frame header, whose first byte is 0xff.
            ASSERT_EQ (b[0], 0xff);
            ASSERT_EQ (std::string ((const char*) b + 36, 4), "Info"); // MPEG-1 stereo: after 32 bytes of side info
            // MPEG-1 layer III: 144 bitrate / rate bytes per frame, plus the padding byte.
            const int bitrates[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
            const int rates[] = { 44100, 48000, 32000 };
            // The third header byte gives the bitrate index in its top four bits, the rate index
            // in bits 2 to 3, and the padding flag in bit 1. For example, index 9 (128 kbit/s) at
            // 44100 Hz gives 144 * 128000 / 44100 = 417 bytes in integer division, plus one when
            // padded.
            const auto frameSize = 144 * bitrates[b[2] >> 4] * 1000 / rates[(b[2] >> 2) & 3] + ((b[2] >> 1) & 1);
            // Everything after the first frame becomes the new file, and the temporary file is
            // then removed.
            ASSERT_TRUE (file (name).replaceWithData (b + frameSize, bytes.getSize() - (size_t) frameSize));
            file ("with-xing.mp3").deleteFile();
        }

        /** The frame count `ostra analyze --json` reports, -1 when it fails. */
        int64_t analyzedFrames (const std::string& name) const
        {
            const auto result = runBytes ({ "analyze", path (name.c_str()), "--json" });
            const auto json = juce::JSON::parse (juce::String (result.out));
            // A failed run gives -1 whatever the output holds; otherwise "frames" is read from the
            // parsed JSON as a 64-bit integer.
            return result.status == 0 ? (int64_t) json["frames"].operator juce::int64() : -1;
        }

        /** A file's samples as libsndfile decodes them, channel by channel. */
        juce::AudioBuffer<float> readWith (const std::string& name) const
        {
            SF_INFO info {};
            auto* handle = sf_open (path (name.c_str()).c_str(), SFM_READ, &info);
            if (handle == nullptr)
                return {};
            std::vector<float> interleaved ((size_t) (info.frames * info.channels));
            // The header's frame count sizes the buffer, but the buffer keeps only the frames
            // actually read, which can be fewer for a short file.
            const auto got = (int) sf_readf_float (handle, interleaved.data(), info.frames);
            sf_close (handle);
            juce::AudioBuffer<float> buffer (info.channels, got);
            for (int i = 0; i < got; ++i)
                for (int c = 0; c < info.channels; ++c)
                    buffer.setSample (c, i, interleaved[(size_t) (i * info.channels + c)]);
            return buffer;
        }

        /** The format and frame count libsndfile reads from a file; format 0 when it cannot. */
        SF_INFO infoOf (const std::string& name) const
        {
            SF_INFO info {};
            if (auto* handle = sf_open (path (name.c_str()).c_str(), SFM_READ, &info))
                sf_close (handle);
            else
                info = {};
            return info;
        }

        /** Every file in the folder (links not followed) with its bytes, to see what a run touched. */
        std::map<std::string, std::string> contents() const
        {
            std::map<std::string, std::string> result;
            // The directory iterator does not follow directory links by default, so "linked" is
            // listed as a link and its target is not walked twice.
            for (const auto& entry : std::filesystem::recursive_directory_iterator (path ("")))
            {
                // A link is recorded as its target text, a regular file as its bytes, and anything
                // else (a folder) as an empty string, so a retargeted link, changed content or a
                // new entry all change the map.
                std::string bytes = entry.is_symlink() ? "-> " + std::filesystem::read_symlink (entry.path()).string() : "";
                if (! entry.is_symlink() && entry.is_regular_file())
                    bytes = file (entry.path().lexically_relative (path ("")).string()).loadFileAsString().toStdString();
                result[entry.path().lexically_relative (path ("")).string()] = bytes;
            }
            return result;
        }
    };

    // Each argument is followed by a space, including the last; the text only labels SCOPED_TRACE
    // output.
    std::string joined (const std::vector<std::string>& args)
    {
        std::string text;
        for (const auto& arg : args)
            text += arg + " ";
        return text;
    }

    juce::AudioBuffer<float> sine (int frames, float amplitude = 0.25f) { return makeSine (frames, 440.0, 48000.0, amplitude); }

    // Copies the mono buffer's channel 0 into both channels of the result.
    juce::AudioBuffer<float> stereo (const juce::AudioBuffer<float>& mono)
    {
        juce::AudioBuffer<float> result (2, mono.getNumSamples());
        result.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
        result.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
        return result;
    }
} // namespace

// Every run whose output would land on a file it also reads or writes must fail with status 2, an
// "ostra: " message naming the clash, and no change to anything in the folder.
TEST_F (FileFixture, NothingARunReadsOrWritesIsWrittenOver)
{
    const auto audio = stereo (sine (4800));
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio);
    writeWith ("in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, audio);
    ASSERT_TRUE (file ("sub").createDirectory());
    writeWith ("sub/in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio);
    // A symbolic link, a hard link and a linked directory each give the same file under another
    // name; "sub" is a relative target, so "linked" resolves inside the folder.
    std::filesystem::create_symlink (path ("in.wav"), path ("link.wav"));
    std::filesystem::create_hard_link (path ("in.wav"), path ("hard.wav"));
    std::filesystem::create_directory_symlink ("sub", path ("linked"));
    ASSERT_EQ (run ({ "state", "save", file ("s.state").getFullPathName() }).status, 0);
    // Spelled as given: a juce::File would resolve "." and ".." itself.
    const auto in = path ("in.wav"), out = path ("out.wav"), dir = path ("");

    struct Case
    {
        std::vector<std::string> args;
        std::string says;
    };

    // The cases cover a literal repeat, dot and dot-dot spellings, both kinds of link, levels
    // files that clash with the input or the output, a state file used as output, and batches. In
    // the batches, two inputs named in.wav collide in results, and in.flac rendered as wav into
    // the folder is expected to be refused as the input.
    const Case cases[] = {
        { { "render", "--in", in, "--out", in }, "the output " + in + " is the input " + in + ": it would be written over" },
        { { "render", "--in", in, "--out", dir + "/sub/../in.wav" }, "is the input" },
        { { "render", "--in", in, "--out", dir + "/./in.wav" }, "is the input" },
        { { "render", "--in", path ("in.flac"), "--out", path ("in.flac") }, "is the input" },
        { { "render", "--in", in, "--out", path ("link.wav") }, "is the input" },
        { { "render", "--in", in, "--out", path ("hard.wav") }, "is the input" },
        { { "render", "--in", in, "--out", out, "--levels", in }, "the levels file " + in + " is the input" },
        { { "render", "--in", in, "--out", out, "--levels", out }, "the levels file " + out + " is also the output" },
        // Two outputs, neither there yet, named two ways.
        { { "render", "--in", in, "--out", out, "--levels", dir + "/./out.wav" }, "is also the output" },
        { { "render", "--in", in, "--out", dir + "/sub/../new.wav", "--levels", dir + "/new.wav" }, "is also the output" },
        { { "render", "--in", in, "--out", dir + "/sub/new.wav", "--levels", dir + "/linked/new.wav" }, "is also the output" },
        { { "render", "--in", in, "--out", path ("s.state"), "--state", path ("s.state") }, "is the state file" },
        { { "render", "--in", in, "--in", path ("sub/in.wav"), "--out-dir", path ("results") }, "is also the output of another input" },
        { { "render", "--in", in, "--in", path ("in.flac"), "--out-dir", path (""), "--format", "wav" }, "is the input" },
        { { "snapshot", path ("shot.png"), "--state", path ("shot.png") }, "the snapshot " + path ("shot.png") + " is the state file" },
    };

    // shot.png exists before the snapshot of the folder is taken, so the snapshot case has a real
    // file to protect.
    file ("shot.png").replaceWithText ("not a state, nor a picture");
    const auto before = contents();

    for (const auto& c : cases)
    {
        const auto result = runBytes (c.args);
        SCOPED_TRACE (joined (c.args));
        EXPECT_EQ (result.status, 2);
        EXPECT_EQ (result.err.rfind ("ostra: ", 0), 0u) << result.err;
        EXPECT_NE (result.err.find (c.says), std::string::npos) << result.err;
        // The folder is compared after every case, so a case that writes is caught even when it
        // fails with the expected message.
        EXPECT_EQ (contents(), before) << "the run touched a file";
    }
}

// Each command must refuse, with status 2 and a message naming the content found and --force, to
// write over a file holding another kind of content, whatever the file's extension says.
TEST_F (FileFixture, AFileOfAnotherKindOrOneWriteProtectedIsNotReplaced)
{
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (4800)));
    ASSERT_EQ (run ({ "state", "save", file ("a.state").getFullPathName() }).status, 0);
    ASSERT_EQ (run ({ "plot", "shapes", file ("a.png").getFullPathName() }).status, 0);

    // Each kind of content under every name a command may be handed.
    struct Kind
    {
        const char* name;
        const char* is; // as the refusal names it
        juce::MemoryBlock bytes;
    };

    // The text in is is expected inside each refusal as "holds <is>,".
    Kind kinds[] = { { "audio", "WAV audio", {} }, { "state", "a state", {} }, { "csv", "CSV text", {} }, { "png", "a PNG picture", {} } };
    ASSERT_TRUE (file ("in.wav").loadFileAsData (kinds[0].bytes) && file ("a.state").loadFileAsData (kinds[1].bytes) && file ("a.png").loadFileAsData (kinds[3].bytes));
    // 34 is the exact byte length of the CSV literal: 26 for the header line and 8 for the data
    // line.
    kinds[2].bytes.append ("block,first_sample,level1\n0,0,0.5\n", 34);

    // Writes 16 files, each kind of content under each extension, so for example png.wav holds a
    // PNG and audio.png holds WAV data.
    for (const auto& kind : kinds)
        for (const auto* extension : { ".wav", ".csv", ".state", ".png" })
            ASSERT_TRUE (file (juce::String (kind.name) + extension).replaceWithData (kind.bytes.getData(), kind.bytes.getSize()));

    // The originals are removed, so only in.wav and the 16 disguised files remain as the state
    // that refused runs must leave alone.
    file ("a.state").deleteFile();
    file ("a.png").deleteFile();

    struct Command
    {
        const char* writes; // the kind it writes
        std::function<std::vector<std::string> (const std::string& kind)> args;
    };

    const auto in = path ("in.wav");
    const Command commands[] = {
        { "audio", [&] (const std::string& k)
          { return std::vector<std::string> { "render", "--in", in, "--out", path ((k + ".wav").c_str()) }; } },
        { "csv", [&] (const std::string& k)
          { return std::vector<std::string> { "render", "--in", in, "--out", path ("new.wav"), "--levels", path ((k + ".csv").c_str()) }; } },
        { "state", [&] (const std::string& k)
          { return std::vector<std::string> { "state", "save", path ((k + ".state").c_str()) }; } },
        { "png", [&] (const std::string& k)
          { return std::vector<std::string> { "plot", "shapes", path ((k + ".png").c_str()) }; } },
        { "png", [&] (const std::string& k)
          { return std::vector<std::string> { "snapshot", path ((k + ".png").c_str()) }; } },
    };

    const auto before = contents();

    for (const auto& command : commands)
        for (const auto& kind : kinds)
        {
            // Replacing a file that holds the same kind of content is not a refusal, so those
            // pairs are skipped.
            if (command.writes == std::string (kind.name))
                continue;

            // For example, the audio command with the png kind renders to png.wav, which holds PNG
            // bytes.
            const auto args = command.args (kind.name);
            SCOPED_TRACE (joined (args));
            const auto refused = runBytes (args);
            EXPECT_EQ (refused.status, 2);
            EXPECT_EQ (refused.err.rfind ("ostra: ", 0), 0u) << refused.err;
            EXPECT_NE (refused.err.find ("holds " + std::string (kind.is) + ","), std::string::npos) << refused.err;
            EXPECT_NE (refused.err.find ("--force"), std::string::npos) << refused.err;
            EXPECT_EQ (contents(), before) << "the refused run touched a file";
        }

    // A write-protected file is not replaced, not even with --force; --force replaces another kind.
    ASSERT_EQ (chmod (path ("audio.wav").c_str(), 0444), 0);
    const auto protectedFile = runBytes ({ "render", "--in", in, "--out", path ("audio.wav"), "--force" });
    // This is a write failure reported with status 1, not the status 2 that refusals give.
    EXPECT_EQ (protectedFile.status, 1);
    EXPECT_EQ (protectedFile.err.rfind ("ostra: cannot write " + path ("audio.wav") + ": it is read-only", 0), 0u) << protectedFile.err;
    // contents compares bytes and link targets only, so the chmod alone does not change the map.
    EXPECT_EQ (contents(), before);

    // audio.state holds WAV bytes, so --force has to replace another kind of content. The
    // following state show then confirms that the file now reads as a state.
    const auto forced = runBytes ({ "state", "save", path ("audio.state"), "--force" });
    EXPECT_EQ (forced.status, 0) << forced.err;
    EXPECT_EQ (run ({ "state", "show", file ("audio.state").getFullPathName() }).status, 0);
}

// Rendering over a symbolic link writes through to the link's target and leaves the link in place,
// and rendering over a plain file keeps its permission bits.
TEST_F (FileFixture, ReplacingAFileKeepsItsLinkAndPermissions)
{
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (4800)));
    ASSERT_TRUE (file ("takes").createDirectory());
    file ("takes/real.wav").replaceWithText ("previous take");
    // The link target is relative and is resolved from the folder, where takes/real.wav lives.
    std::filesystem::create_symlink ("takes/real.wav", path ("out.wav"));
    file ("mode.wav").replaceWithText ("previous take");
    ASSERT_EQ (chmod (path ("mode.wav").c_str(), 0640), 0);

    ASSERT_EQ (run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName() }).status, 0);
    ASSERT_EQ (run ({ "render", "--in", file ("in.wav").getFullPathName(), "--out", file ("mode.wav").getFullPathName() }).status, 0);

    EXPECT_TRUE (std::filesystem::is_symlink (path ("out.wav")));
    // The target now holds the 4800-frame render in place of the text, while out.wav is still a
    // link to it.
    EXPECT_EQ (infoOf ("takes/real.wav").frames, 4800);
    EXPECT_EQ (infoOf ("mode.wav").frames, 4800);
    struct stat status
    {
    };
    ASSERT_EQ (stat (path ("mode.wav").c_str(), &status), 0);
    // 0640 survives the replacement, so the new file takes the old one's permissions.
    EXPECT_EQ (status.st_mode & 0777, 0640u);
}

// Cut copies of a WAV, an MP3 and a FLAC must be refused by both render and analyze, and a render
// with --allow-truncated writes the frames there are and says how many.
TEST_F (FileFixture, ATruncatedFileIsRefusedUnlessAllowed)
{
    // Uncompressed files are known to be short at once, compressed ones once read; either way
    // nothing is written without --allow-truncated.
    struct Case
    {
        const char* name;
        int format;
        double keep; // of the file's bytes
        std::string says; // after the path
    };

    // The WAV figure follows from its sizes: 240000 stereo 16-bit frames are 960000 data bytes
    // plus a 44-byte header, 10 % of 960044 bytes is 96004, and 96004 minus 44 is 95960 bytes, or
    // 23990 frames. The compressed cases leave the count open because it depends on the codec.
    const Case cases[] = {
        { "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, " is truncated: its header promises 240000 frames, it holds 23990" },
        { "cut.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.6, " is truncated: its header promises 240000 frames, it holds " },
        { "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.6, " is truncated: its header promises 240000 frames, it holds " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeWith ("whole", c.format, stereo (makeNoise (240000, 0.3f)));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file ("whole").loadFileAsData (bytes));
        // Keeps the first keep fraction of the bytes, rounded down by the cast to size_t.
        ASSERT_TRUE (file (c.name).replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * c.keep)));
        file ("whole").deleteFile();
        const auto cut = path (c.name);

        for (const auto& args : { std::vector<std::string> { "render", "--in", cut, "--out", path ("out.wav") }, { "analyze", cut } })
        {
            const auto refused = runBytes (args);
            EXPECT_EQ (refused.status, 1) << args[0];
            // rfind (..., 0) == 0 checks that the error text starts with the path followed by the
            // expected words.
            EXPECT_EQ (refused.err.rfind ("ostra: " + cut + c.says, 0), 0u) << refused.err;
            EXPECT_FALSE (file ("out.wav").exists());
        }

        const auto allowed = runBytes ({ "render", "--in", cut, "--out", path ("out.wav"), "--allow-truncated" });
        ASSERT_EQ (allowed.status, 0) << allowed.err;
        EXPECT_NE (allowed.err.find ("ostra: warning: " + cut + " is truncated"), std::string::npos) << allowed.err;
        const auto held = infoOf ("out.wav").frames;
        EXPECT_GT (held, 0);
        EXPECT_LT (held, 240000);
        // The frame count that the warning names must equal the count read back from the file that
        // was written.
        EXPECT_NE (allowed.err.find ("it holds " + std::to_string (held) + "; rendered the " + std::to_string (held) + " frames there are"), std::string::npos) << allowed.err;
        file ("out.wav").deleteFile();
        file (c.name).deleteFile();
    }
}

// Every input format listed is rendered and must keep its frame count. Files as other tools write
// them must render and agree with analyze. Every output format and bit depth must read back whole,
// and combinations that do not apply must be refused.
TEST_F (FileFixture, EveryReadableFormatRendersToEveryWritableOne)
{
    const auto audio = stereo (sine (24000));

    struct Input
    {
        const char* name;
        int format;
        int channels;
    };

    const Input inputs[] = {
        { "float64.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2 },
        { "extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2 },
        { "long.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2 },
        { "sonic.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 2 },
        { "plain.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2 },
        { "compressed.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2 }, // float AIFF is AIFF-C
        { "apple.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 2 },
        // The data chunk of a CAF counts a 4-byte edit count before the samples.
        { "mono16.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1 },
        { "monofloat.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1 },
        { "lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2 },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2 },
        { "voice.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2 },
        { "layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2 },
    };

    for (const auto& [name, format, channels] : inputs)
    {
        juce::AudioBuffer<float> data (channels, audio.getNumSamples());
        // Mono inputs take only the left channel; stereo inputs take both.
        data.copyFrom (0, 0, audio, 0, 0, audio.getNumSamples());
        if (channels == 2)
            data.copyFrom (1, 0, audio, 1, 0, audio.getNumSamples());
        writeWith (name, format, data);
        const auto result = run ({ "render", "--in", file (name).getFullPathName(), "--out", file ("out.wav").getFullPathName() });
        EXPECT_EQ (result.status, 0) << name << ": " << result.err;
        // The render must hold exactly as many frames as libsndfile reports for the input.
        EXPECT_EQ (infoOf ("out.wav").frames, infoOf (name).frames) << name;
    }

    // What other tools write: a 16-bit CAF from sox, a constant-bitrate MP3 without a Xing
    // header, whose length libsndfile can only estimate (at 44.1 kHz it estimates too many), and
    // the placeholders sox leaves in a header it streams to a pipe: a WAV's data size 0x7ffff000,
    // an AIFF's frame count for 0x7f000000 bytes.
    ASSERT_TRUE (juce::File (OSTRA_TEST_DATA_DIR "/sox-16bit-stereo.caf").copyFileTo (file ("sox.caf")));
    writeMp3WithoutXing ("plain.mp3", stereo (sine (44100)), 44100);
    // This checks that libsndfile's estimate is too high for this file, which gives the later
    // analyze comparison something to catch.
    ASSERT_GT (infoOf ("plain.mp3").frames, 44100);
    writeWith ("streamed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (4800)));
    writeWith ("streamed.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, stereo (sine (4800)));
    {
        juce::MemoryBlock wav, aiff;
        ASSERT_TRUE (file ("streamed.wav").loadFileAsData (wav) && file ("streamed.aiff").loadFileAsData (aiff));
        auto* w = static_cast<uint8_t*> (wav.getData());
        // In the 44-byte header libsndfile writes, the "data" tag sits at byte 36 and its size
        // field at byte 40.
        ASSERT_EQ (std::string ((const char*) w + 36, 4), "data");
        const uint8_t placeholder[] = { 0x00, 0xf0, 0xff, 0x7f };
        std::memcpy (w + 40, placeholder, 4);
        const auto* a = static_cast<const char*> (aiff.getData());
        // Searches for the COMM chunk; its frame count sits 10 bytes in, after the chunk ID, the
        // size field and the two-byte channel count.
        const auto comm = std::search (a, a + aiff.getSize(), "COMM", "COMM" + 4) - a;
        ASSERT_LT (comm, (std::ptrdiff_t) aiff.getSize());
        const uint8_t frames[] = { 0x1f, 0xc0, 0x00, 0x00 }; // 0x7f000000 / 4, big-endian
        std::memcpy (static_cast<uint8_t*> (aiff.getData()) + comm + 10, frames, 4);
        ASSERT_TRUE (file ("streamed.wav").replaceWithData (wav.getData(), wav.getSize()) && file ("streamed.aiff").replaceWithData (aiff.getData(), aiff.getSize()));
    }

    for (const auto* name : { "sox.caf", "plain.mp3", "streamed.wav", "streamed.aiff" })
    {
        const auto result = run ({ "render", "--in", file (name).getFullPathName(), "--out", file ("out.wav").getFullPathName() });
        EXPECT_EQ (result.status, 0) << name << ": " << result.err;
        EXPECT_GT (infoOf ("out.wav").frames, 0) << name;
        // analyze and the written output must agree on the frame count, which libsndfile's own
        // header estimate need not do.
        EXPECT_EQ (analyzedFrames (name), infoOf ("out.wav").frames) << name;
    }

    // Every format and depth ostra writes, and what it does with options that do not apply. Each
    // output reads back whole, in analyze and in another render.
    struct Output
    {
        const char* name;
        std::vector<std::string> extra;
        int format; // what libsndfile reads back; 0 when the options are refused
    };

    // Rows with format 0 are option combinations that must be refused; 32-bit FLAC, Vorbis or Opus
    // with --bits, and MP3 output are all among them.
    const Output outputs[] = {
        { "o.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "o.wav", { "--bits", "16" }, SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { "o.wav", { "--bits", "24" }, SF_FORMAT_WAV | SF_FORMAT_PCM_24 },
        { "o.wav", { "--bits", "32" }, SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "o.aif", { "--bits", "16" }, SF_FORMAT_AIFF | SF_FORMAT_PCM_16 },
        { "o.aif", { "--bits", "24" }, SF_FORMAT_AIFF | SF_FORMAT_PCM_24 },
        { "o.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
        { "o.aiff", { "--bits", "32" }, SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
        { "o.caf", {}, SF_FORMAT_CAF | SF_FORMAT_FLOAT },
        { "o.caf", { "--bits", "16" }, SF_FORMAT_CAF | SF_FORMAT_PCM_16 },
        { "o.caf", { "--bits", "24" }, SF_FORMAT_CAF | SF_FORMAT_PCM_24 },
        { "o.caf", { "--bits", "32" }, SF_FORMAT_CAF | SF_FORMAT_FLOAT },
        { "o.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { "o.flac", { "--bits", "16" }, SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        { "o.flac", { "--bits", "24" }, SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { "o.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { "o.opus", {}, SF_FORMAT_OGG | SF_FORMAT_OPUS },
        { "o.flac", { "--bits", "32" }, 0 },
        { "o.ogg", { "--bits", "16" }, 0 },
        { "o.ogg", { "--bits", "32" }, 0 },
        { "o.opus", { "--bits", "24" }, 0 },
        { "o.mp3", {}, 0 },
    };

    for (const auto& o : outputs)
    {
        std::vector<std::string> args { "render", "--in", path ("lossless.flac"), "--out", path (o.name) };
        args.insert (args.end(), o.extra.begin(), o.extra.end());
        const auto result = runBytes (args);
        // The trace shows the file name and the --bits value when one is given.
        SCOPED_TRACE (std::string (o.name) + " " + (o.extra.empty() ? "" : o.extra[1]));

        if (o.format == 0)
        {
            EXPECT_EQ (result.status, 2);
            // A refused combination must fail with status 2 and leave no output file behind.
            EXPECT_FALSE (file (o.name).exists());
            continue;
        }

        EXPECT_EQ (result.status, 0) << result.err;
        const auto info = infoOf (o.name);
        EXPECT_EQ (info.format, o.format);
        // lossless.flac was written in the first loop from a 24000-frame sine, so every output
        // must read back with that length.
        EXPECT_EQ (info.frames, 24000);
        EXPECT_EQ (analyzedFrames (o.name), 24000);
        // Each output is also used as an input, which shows that ostra reads back what it wrote.
        const auto again = runBytes ({ "render", "--in", path (o.name), "--out", path ("again.wav") });
        EXPECT_EQ (again.status, 0) << again.err;
        EXPECT_EQ (infoOf ("again.wav").frames, 24000);
        file (o.name).deleteFile();
        file ("again.wav").deleteFile();
    }
}

TEST_F (FileFixture, OpusFromAnyRateIsResampledTo48kHzAndSaysSo)
{
    // Opus takes 8, 12, 16, 24 or 48 kHz; other rates are resampled to 48 kHz after the render.
    struct Case
    {
        int rate;
        int64_t frames; // of the output
    };

    // Each input is one second long, so every rate but 16000 comes out as 48000 frames at 48 kHz,
    // and 16000 stays as it is.
    for (const auto& c : { Case { 44100, 48000 }, Case { 96000, 48000 }, Case { 22050, 48000 }, Case { 16000, 16000 } })
    {
        SCOPED_TRACE (c.rate);
        writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo (makeSine (c.rate, 1000.0, c.rate, 0.5f)), c.rate);
        // mix=0 makes the output pure dry signal, so the tone itself can be measured after
        // encoding.
        const auto result = runBytes ({ "render", "--in", path ("in.wav"), "--out", path ("out.opus"), "--set", "mix=0" });
        ASSERT_EQ (result.status, 0) << result.err;
        const auto says = "resampled from " + std::to_string (c.rate) + " to 48000 Hz for Opus";
        // The resampling note must appear exactly when the rate is one that gets resampled, here
        // every case but 16000.
        EXPECT_EQ (result.err.find (says) != std::string::npos, c.rate != 16000) << result.err;

        const auto info = infoOf ("out.opus");
        EXPECT_EQ (info.samplerate, c.rate == 16000 ? 16000 : 48000);
        EXPECT_EQ (info.frames, c.frames);

        // Still a 1 kHz tone at -6 dBFS: count the zero crossings of the middle half second.
        const auto decoded = readWith ("out.opus");
        ASSERT_EQ (decoded.getNumSamples(), c.frames);
        int crossings = 0;
        // Measures from a quarter to three quarters of the output, which skips the codec's start
        // and end.
        const auto from = (int) c.frames / 4, to = (int) c.frames * 3 / 4;
        for (int i = from + 1; i < to; ++i)
            crossings += (decoded.getSample (0, i - 1) < 0.0f) != (decoded.getSample (0, i) < 0.0f) ? 1 : 0;
        // A 1 kHz tone crosses zero twice per cycle, which gives 1000 crossings in half a second.
        EXPECT_NEAR (crossings, 1000, 2);
        // An amplitude of 0.5 is about -6 dBFS, allowed to vary by 0.05 after the lossy codec.
        EXPECT_NEAR (decoded.getMagnitude (0, from, to - from), 0.5f, 0.05f);
    }
}

// A hyphen must stand for standard input or output in render, analyze and state, and combinations
// that cannot work must be refused before any input is read.
TEST_F (FileFixture, AHyphenIsStandardInputOrOutput)
{
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, stereo (makeNoise (30000, 0.4f, 3)));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (bytes));
    // The WAV's bytes are copied into a string so they can be fed to a run as its standard input.
    const std::string input ((const char*) bytes.getData(), bytes.getSize());

    // Audio in through standard input, out through standard output in the format --format names.
    ASSERT_EQ (runBytes ({ "render", "--in", path ("in.wav"), "--out", path ("named.flac"), "--set", "mix=60" }).status, 0);
    const auto piped = runBytes ({ "render", "--in", "-", "--out", "-", "--format", "flac", "--set", "mix=60" }, input);
    ASSERT_EQ (piped.status, 0) << piped.err;
    // 30000 frames at 48 kHz are 0.625 s, shown as 0:00.6.
    EXPECT_NE (piped.err.find ("standard output: 0:00.6 of audio"), std::string::npos) << piped.err;
    ASSERT_TRUE (file ("piped.flac").replaceWithData (piped.out.data(), piped.out.size()));
    EXPECT_EQ (infoOf ("piped.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    // The piped render must decode to the same samples as the one that wrote named.flac.
    EXPECT_TRUE (identical (readWith ("piped.flac"), readWith ("named.flac")));

    // The report goes to the error stream when the audio takes the output.
    const auto reported = runBytes ({ "render", "--in", "-", "--out", "-", "--format", "wav", "--report", "--quiet" }, input);
    ASSERT_EQ (reported.status, 0) << reported.err;
    // Standard output starts with the WAV's RIFF tag, so the report must have gone to the error
    // stream.
    EXPECT_EQ (reported.out.rfind ("RIFF", 0), 0u);
    EXPECT_NE (reported.err.find ("mono loss"), std::string::npos) << reported.err;

    const auto analyzed = runBytes ({ "analyze", "-", "--json" }, input);
    ASSERT_EQ (analyzed.status, 0) << analyzed.err;
    EXPECT_NE (analyzed.out.find ("\"file\":\"standard input\",\"format\":\"WAV, 24-bit integer\""), std::string::npos) << analyzed.out;
    EXPECT_NE (analyzed.out.find ("\"frames\":30000,"), std::string::npos) << analyzed.out;

    // A state through both.
    const auto saved = runBytes ({ "state", "save", "-", "--set", "mix=40" });
    ASSERT_EQ (saved.status, 0) << saved.err;
    // The state saved to standard output is fed back in as standard input.
    const auto shown = runBytes ({ "state", "show", "-" }, saved.out);
    ASSERT_EQ (shown.status, 0) << shown.err;
    EXPECT_NE (shown.out.find ("id=\"mix\" value=\"40"), std::string::npos) << shown.out;

    // What cannot work is refused before anything is read.
    struct Case
    {
        std::vector<std::string> args;
        std::string says;
    };

    const Case cases[] = {
        { { "render", "--in", "-", "--out", "-" }, "--out - (standard output) needs --format" },
        { { "render", "--in", "-", "--in", "-", "--out-dir", path ("o") }, "standard input" },
        { { "render", "--in", "-", "--out", path ("x.wav"), "--state", "-" }, "standard input can be read once" },
        { { "render", "--in", "-", "--out", "-", "--format", "wav", "--levels", "-" }, "is also the output" },
        { { "analyze", "-" }, "standard input: not an audio file" },
        { { "snapshot", "-", "--audio", "-", "--state", "-" }, "standard input can be read once" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (joined (c.args));
        // analyze is given text that is not audio, and every other case gets the WAV.
        const auto refused = runBytes (c.args, c.args[0] == "analyze" ? std::string ("not audio") : input);
        EXPECT_NE (refused.status, 0);
        // A refused run must print nothing to standard output.
        EXPECT_TRUE (refused.out.empty());
        EXPECT_NE (refused.err.find (c.says), std::string::npos) << refused.err;
        EXPECT_FALSE (file ("x.wav").exists() || file ("o").exists());
    }
}

// Each bad command must fail with exactly two lines on the error stream: an "ostra: " message
// naming the problem, then a pointer to help. No output may be made.
TEST_F (FileFixture, MessagesNameTheActualProblem)
{
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (4800)));
    const auto in = path ("in.wav");

    struct Case
    {
        std::vector<std::string> args;
        std::string says;
    };

    const Case cases[] = {
        { { "render", "--in", path (""), "--out", path ("out.wav") }, "is a folder" },
        { { "snapshot", path ("shot.png"), "--audio", path ("gone.wav") }, "cannot read input " + path ("gone.wav") + ": no such file" },
        { { "render", "--in", in, "--out", "" }, "the output has no file name" },
        { { "render", "--in", in, "--out", path ("out.wav"), "--bpm", "-1" }, "--bpm" },
        { { "render", "--in", in, "--out", path ("out.wav"), "--at", "1:0:mix=3" }, "12.5s" },
        { { "render", "--in", in, "--out", path ("out.wav"), "--frobnicate" }, "unknown option \"--frobnicate\"" },
    };

    for (const auto& c : cases)
    {
        const auto result = runBytes (c.args);
        SCOPED_TRACE (joined (c.args));
        EXPECT_NE (result.status, 0);
        // Exactly two newlines are required: the message itself and the "Try 'ostra help" line.
        ASSERT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 2) << result.err;
        EXPECT_EQ (result.err.rfind ("ostra: ", 0), 0u) << result.err;
        EXPECT_NE (result.err.find (c.says), std::string::npos) << result.err;
        EXPECT_NE (result.err.find ("Try 'ostra help "), std::string::npos) << result.err;
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // What a host may report, a file name that is not UTF-8, and the XML that state show prints.
    EXPECT_EQ (runBytes ({ "render", "--in", in, "--out", path ("out.wav"), "--bpm", "0" }).status, 0);
    // The byte \xe9 on its own is not valid UTF-8, and the file must still be made under exactly
    // that name.
    const auto latin1 = path ("") + "/caf\xe9.wav";
    EXPECT_EQ (runBytes ({ "render", "--in", in, "--out", latin1 }).status, 0);
    EXPECT_TRUE (std::filesystem::exists (latin1));

    ASSERT_EQ (run ({ "state", "save", file ("s.state").getFullPathName(), "--set", "mix=40" }).status, 0);
    const auto shown = run ({ "state", "show", file ("s.state").getFullPathName() });
    ASSERT_EQ (shown.status, 0) << shown.err;
    // The XML that state show prints must be accepted as a --state file.
    file ("shown.xml").replaceWithText (shown.out);
    const auto withXml = runBytes ({ "render", "--in", in, "--out", path ("xml.wav"), "--state", path ("shown.xml") });
    EXPECT_EQ (withXml.status, 0) << withXml.err;
}

TEST_F (FileFixture, HelpVersionTimesAndSummaries)
{
    // Every form of asking for help prints usage to standard output with status 0 and nothing on
    // the error stream.
    for (const auto& args : { std::vector<std::string> { "--help" }, { "help", "render" }, { "render", "--help" }, { "help", "analyze" } })
    {
        const auto result = runBytes (args);
        EXPECT_EQ (result.status, 0);
        EXPECT_EQ (result.out.rfind ("usage: ostra", 0), 0u) << result.out;
        EXPECT_TRUE (result.err.empty());
    }

    EXPECT_EQ (run ({ "--version" }).out.rfind ("ostra " OSTRA_VERSION_STRING, 0), 0u);

    // A time as samples, seconds or minutes and seconds lands on the same block.
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo (makeNoise (96000)));
    // 24000 samples, 0.5s and 0:00.5 are the same time at 48 kHz. The outputs are named from the
    // first four characters, giving 2400.wav, 0.5s.wav and 0:00.wav.
    for (const auto* at : { "24000:mix=20", "0.5s:mix=20", "0:00.5:mix=20" })
    {
        const auto result = runBytes ({ "render", "--in", path ("in.wav"), "--out", path ((std::string (at).substr (0, 4) + ".wav").c_str()), "--at", at });
        ASSERT_EQ (result.status, 0) << at << ": " << result.err;
    }
    EXPECT_TRUE (identical (readAudio ("2400.wav"), readAudio ("0.5s.wav")));
    EXPECT_TRUE (identical (readAudio ("2400.wav"), readAudio ("0:00.wav")));

    // One summary line after a render; integer output that clips says how much.
    const auto loud = runBytes ({ "render", "--in", path ("in.wav"), "--out", path ("loud.wav"), "--bits", "16", "--set", "output=12" });
    ASSERT_EQ (loud.status, 0);
    EXPECT_NE (loud.err.find ("ostra: warning: "), std::string::npos) << loud.err;
    EXPECT_NE (loud.err.find ("samples clipped in loud.wav (peak "), std::string::npos) << loud.err;
    // 96000 frames at 48 kHz are shown as 0:02.0.
    EXPECT_NE (loud.err.find ("loud.wav: 0:02.0 of audio in "), std::string::npos) << loud.err;
    EXPECT_NE (loud.err.find ("x real time), output peak "), std::string::npos) << loud.err;
    const auto quiet = runBytes ({ "render", "--in", path ("in.wav"), "--out", path ("loud.wav"), "--quiet" });
    EXPECT_TRUE (quiet.err.empty()) << quiet.err;

    // Float output keeps what lies above full scale.
    ASSERT_EQ (runBytes ({ "render", "--in", path ("in.wav"), "--out", path ("hot.wav"), "--set", "output=12" }).status, 0);
    // The same gain written as 32-bit float keeps peaks above 1.0 instead of clipping.
    EXPECT_GT (readAudio ("hot.wav").getMagnitude (0, 96000), 1.0f);

    const auto json = runBytes ({ "analyze", path ("in.wav"), "--json" });
    ASSERT_EQ (json.status, 0) << json.err;
    EXPECT_NE (json.out.find ("\"sampleRate\":48000,"), std::string::npos) << json.out;
    EXPECT_NE (json.out.find ("\"seconds\":2,"), std::string::npos) << json.out;
}

// analyze goes on past a file it cannot read. It exits with status 1, writes one JSON line for
// each readable file, and gives null for a figure that cannot be measured.
TEST_F (FileFixture, AnalyzeTakesSeveralFilesAndItsJsonSaysNullForWhatCannotBeMeasured)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    writeWith ("tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo (makeSine (96000, 1000.0, 48000.0, 0.5f)));
    writeWith ("silence.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, silence);
    writeWith ("short.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo (makeSine (9600, 1000.0, 48000.0, 0.5f)));
    file ("broken.wav").replaceWithText ("not audio");

    const auto json = runBytes ({ "analyze", path ("tone.wav"), path ("silence.wav"), path ("broken.wav"), path ("short.wav"), "--json" });
    EXPECT_EQ (json.status, 1);
    EXPECT_NE (json.err.find ("ostra: cannot read input " + path ("broken.wav")), std::string::npos) << json.err;
    juce::StringArray objects;
    objects.addLines (juce::String (json.out).trim());
    // broken.wav gives no line, so the three lines are tone, silence and short, in the order
    // given.
    ASSERT_EQ (objects.size(), 3) << json.out;

    // Rounded as the README says, each the shortest text of its rounded value: 0, never -0;
    // null for what cannot be measured (silence, or less than one 400 ms loudness block).
    EXPECT_TRUE (objects[0].contains ("\"loudnessLufs\":-6.01,\"truePeakDbtp\":-6.02,\"samplePeakDbfs\":-6.02,\"correlation\":1,\"monoLossDb\":0}")) << objects[0];
    EXPECT_TRUE (objects[1].contains ("\"loudnessLufs\":null,\"truePeakDbtp\":null,\"samplePeakDbfs\":null,\"correlation\":0,\"monoLossDb\":0}")) << objects[1];
    // 9600 frames are 0.2 s, shorter than one 400 ms loudness block, so loudness is null while the
    // peaks are still measured.
    EXPECT_TRUE (objects[2].contains ("\"seconds\":0.2,\"loudnessLufs\":null,\"truePeakDbtp\":-6.02,")) << objects[2];
    EXPECT_FALSE (json.out.find ("-0,") != std::string::npos || json.out.find ("-0}") != std::string::npos) << json.out;

    for (const auto& object : objects)
        EXPECT_TRUE (juce::JSON::parse (object).isObject()) << object;

    // As text, one line each.
    const auto text = runBytes ({ "analyze", path ("tone.wav"), path ("short.wav") });
    ASSERT_EQ (text.status, 0) << text.err;
    EXPECT_EQ (text.out, "tone.wav: WAV, 32-bit float, 48000 Hz, stereo, 2.000 s; -6.0 LUFS, true peak -6.0 dBTP, sample peak -6.0 dBFS, correlation 1.00, mono loss 0.0 dB\n"
                         "short.wav: WAV, 32-bit float, 48000 Hz, stereo, 0.200 s; n/a LUFS, true peak -6.0 dBTP, sample peak -6.0 dBFS, correlation 1.00, mono loss 0.0 dB\n");

    // A render's report as JSON: one object per file, the input's and the output's figures.
    const auto report = runBytes ({ "render", "--in", path ("tone.wav"), "--out", path ("out.wav"), "--report", "--json", "--quiet" });
    ASSERT_EQ (report.status, 0) << report.err;
    const auto parsed = juce::JSON::parse (juce::String (report.out));
    EXPECT_EQ (parsed["file"].toString(), juce::String (path ("out.wav")));
    EXPECT_EQ ((double) parsed["input"]["loudnessLufs"], -6.01);
    EXPECT_EQ ((int) parsed["output"]["frames"], 96000);
    EXPECT_TRUE (parsed["output"].hasProperty ("monoLossDb"));
}

TEST_F (FileFixture, ABatchRendersEachFileAndNamesTheOnesThatFailed)
{
    ASSERT_TRUE (file ("a").createDirectory());
    writeWith ("a/one.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo (makeNoise (30000, 0.5f, 1)));
    writeWith ("a/two.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, stereo (makeNoise (20000, 0.5f, 2)));
    file ("a/three.wav").replaceWithText ("not audio");
    const auto results = path ("results");

    // One of the three inputs is not audio, so the batch of two jobs must exit with status 1, name
    // three.wav as the file that failed, and still write the other two outputs.
    const auto batch = runBytes ({ "render", "--in", path ("a/one.wav"), "--in", path ("a/three.wav"), "--in", path ("a/two.flac"), "--out-dir", results, "--jobs", "2", "--set", "mix=70" });
    EXPECT_EQ (batch.status, 1);
    EXPECT_NE (batch.err.find ("ostra: 1 of 3 files failed: three.wav"), std::string::npos) << batch.err;
    EXPECT_FALSE (file ("results/three.wav").exists());

    // Each output is what a single render makes.
    for (const auto* name : { "one.wav", "two.flac" })
    {
        const auto single = runBytes ({ "render", "--in", path ((std::string ("a/") + name).c_str()), "--out", path (name), "--set", "mix=70" });
        ASSERT_EQ (single.status, 0) << single.err;
        // A batch output must match, sample for sample, what a single render with the same
        // settings writes.
        EXPECT_TRUE (identical (readAudio (juce::String ("results/") + name), readAudio (name))) << name;
    }

    // Names that would collide are refused before anything is made.
    const auto clash = runBytes ({ "render", "--in", path ("a/one.wav"), "--in", path ("one.wav"), "--out-dir", path ("more") });
    EXPECT_EQ (clash.status, 2);
    // The collision is found before the output folder is created.
    EXPECT_FALSE (file ("more").exists());
}

TEST (SignalReport, MeetsTheLoudnessReferenceAndKnownCorrelations)
{
    // EBU Tech 3341, case 1: a 1 kHz stereo sine at -23 dBFS reads -23.0 LUFS.
    const auto amplitude = (float) juce::Decibels::decibelsToGain (-23.0);
    const auto tone = makeSine (48000 * 20, 1000.0, 48000.0, amplitude);
    const auto inverted = [&]
    {
        auto b = tone;
        b.applyGain (-1.0f);
        return b;
    }();

    struct Case
    {
        const float* right;
        double correlation, monoLossDb;
    };

    // In the second case the right channel is the inverted tone, so correlation is -1 and the mono
    // sum cancels, giving a mono loss of minus infinity.
    for (const auto& c : { Case { tone.getReadPointer (0), 1.0, 0.0 }, Case { inverted.getReadPointer (0), -1.0, -HUGE_VAL } })
    {
        cli::SignalReport report (48000.0);
        // Feeds 960000 frames in chunks of 4096; the last chunk is the remaining 1536 frames.
        for (int start = 0; start < tone.getNumSamples(); start += 4096)
            report.add (tone.getReadPointer (0) + start, c.right + start, std::min (4096, tone.getNumSamples() - start));

        const auto f = report.figures();
        EXPECT_NEAR (f.loudnessLufs, -23.0, 0.1);
        EXPECT_NEAR (f.truePeakDbtp, -23.0, 0.1);
        EXPECT_NEAR (f.correlation, c.correlation, 1.0e-6);
        if (std::isinf (c.monoLossDb))
            EXPECT_TRUE (std::isinf (f.monoLossDb) && f.monoLossDb < 0.0);
        else
            EXPECT_NEAR (f.monoLossDb, c.monoLossDb, 1.0e-6);
        EXPECT_EQ (f.frames, tone.getNumSamples());
    }
}

#ifdef OSTRA_CLI_PATH
// Runs the built binary in a real shell: cat feeds it WAV bytes, it renders them to FLAC on
// standard output, and a second instance analyzes that FLAC from its standard input into a JSON
// file.
TEST_F (FileFixture, OstraSitsInAShellPipe)
{
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (48000)));
    const auto command = "cat '" + path ("in.wav") + "' | '" OSTRA_CLI_PATH "' render --in - --out - --format flac --quiet | '" OSTRA_CLI_PATH "' analyze - --json > '" + path ("analyzed.json") + "'";
    ASSERT_EQ (std::system (command.c_str()), 0);
    const auto json = juce::JSON::parse (file ("analyzed.json"));
    EXPECT_EQ (json["format"].toString(), "FLAC, 24-bit integer");
    EXPECT_EQ ((int) json["frames"], 48000);
}

TEST_F (FileFixture, AnInterruptedRenderLeavesNothingBehind)
{
    // Long enough, at one sample per block, to be interrupted mid-way.
    writeWith ("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, stereo (sine (48000 * 60)));
    file ("kept.wav").replaceWithText ("previous take");
    const auto before = contents();

    // Each signal has its expected exit status of 128 plus the signal number, for example 130 for
    // SIGINT. new.wav does not exist beforehand, while kept.wav must survive unchanged.
    const std::tuple<int, int, const char*> cases[] = { { SIGINT, 130, "new.wav" }, { SIGTERM, 143, "kept.wav" }, { SIGHUP, 129, "kept.wav" } };

    for (const auto& [signal, expected, out] : cases)
    {
        SCOPED_TRACE (strsignal (signal));
        const auto target = path (out), input = path ("in.wav");
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // The child replaces itself with the CLI, and exits with status 127 if the exec fails.
            execl (OSTRA_CLI_PATH, "ostra", "render", "--in", input.c_str(), "--out", target.c_str(), "--block", "1", "--quiet", (char*) nullptr);
            _exit (127);
        }

        // Interrupt once the temporary file has appeared and is being written.
        bool writing = false;
        // Polls every 10 ms, for up to 10 s, for an entry whose name starts with "." plus the
        // target name and which has grown past 100000 bytes.
        for (int tries = 0; tries < 1000 && ! writing; ++tries)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            for (const auto& entry : std::filesystem::directory_iterator (path ("")))
                writing = writing || (entry.path().filename().string().rfind ("." + std::string (out), 0) == 0 && entry.file_size() > 100000);
        }

        EXPECT_TRUE (writing);
        kill (child, signal);
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), expected);
        // After the signal, neither the partial temporary file nor any change to kept.wav may
        // remain.
        EXPECT_EQ (contents(), before) << "the interrupted run left something";
    }
}
#endif
} // namespace ostra::test
