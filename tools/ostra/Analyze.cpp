#include "AudioFiles.h"
#include "Cli.h"
#include "Json.h"
#include "Options.h"
#include "SignalReport.h"

#include <cmath>

namespace ostra::cli
{
int analyzeCommand (const Invocation& call)
{
    const Options options (call.args, { { "--json", Options::Kind::flag }, { "--allow-truncated", Options::Kind::flag } });
    options.expectPositional (1, 1, "a FILE to analyze");
    AudioReader reader (pathFromArgument (options.positional()[0]));

    reader.refuseIfShort (options.has ("--allow-truncated"), "analyze");

    SignalReport report (reader.sampleRate());
    juce::AudioBuffer<float> buffer (2, 8192);

    while (const auto n = reader.read (buffer, buffer.getNumSamples()))
        report.add (buffer.getReadPointer (0), buffer.getReadPointer (1), n);

    reader.refuseIfShort (options.has ("--allow-truncated"), "analyze");

    const auto f = report.figures();
    const auto seconds = (double) f.frames / reader.sampleRate();
    // Divided by a whole scale, so that the result is the double nearest the decimal (-9.04).
    const auto rounded = [] (double v, double scale)
    { return std::isfinite (v) ? std::round (v * scale) / scale : v; };

    if (options.has ("--json"))
    {
        call.out << "{\"file\":" << json::text (displayName (reader.path())) << ",\"format\":" << json::text (reader.formatName())
                 << ",\"sampleRate\":" << json::number (reader.sampleRate()) << ",\"channels\":" << reader.numChannels()
                 << ",\"frames\":" << f.frames << ",\"seconds\":" << json::number (rounded (seconds, 1000.0))
                 << ",\"loudnessLufs\":" << json::number (rounded (f.loudnessLufs, 100.0))
                 << ",\"truePeakDbtp\":" << json::number (rounded (f.truePeakDbtp, 100.0))
                 << ",\"samplePeakDbfs\":" << json::number (rounded (f.samplePeakDbfs, 100.0))
                 << ",\"correlation\":" << json::number (rounded (f.correlation, 10000.0))
                 << ",\"monoLossDb\":" << json::number (rounded (f.monoLossDb, 100.0)) << "}\n";
        return 0;
    }

    char line[160];
    std::snprintf (line, sizeof (line), "%s: %s, %d Hz, %s, %.3f s\n", displayName (reader.path().filename()).c_str(), reader.formatName().c_str(), (int) reader.sampleRate(), reader.numChannels() == 1 ? "mono" : "stereo", seconds);
    call.out << line;
    call.out << "  loudness     " << decibelText (f.loudnessLufs) << " LUFS (integrated)\n"
             << "  true peak    " << decibelText (f.truePeakDbtp) << " dBTP\n"
             << "  sample peak  " << decibelText (f.samplePeakDbfs) << " dBFS\n";
    std::snprintf (line, sizeof (line), "  correlation  %.2f\n", f.correlation);
    call.out << line << "  mono loss    " << decibelText (f.monoLossDb) << " dB, folded to (L+R)/2\n";
    return 0;
}
} // namespace ostra::cli
