// A minimal VST3 host for the Windows build, run under Wine: loads the plug-in DLL the way a
// Windows host does (LoadLibrary, InitDll, GetPluginFactory), checks the audio effect class and its
// stereo buses, and processes a file of raw 32-bit float stereo frames in blocks of 512, with no
// transport and no parameter changes, as `ostra render` does without settings.
//
//   vst3-probe PLUGIN.vst3 IN.raw OUT.raw
//
// Prints one line per finding; exits non-zero with a one-line reason on the first failure.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
[[noreturn]] void fail (const std::string& reason)
{
    // Failures are printed on standard output, like the findings, and exit with status 1.
    std::printf ("FAIL: %s\n", reason.c_str());
    std::exit (1);
}

std::wstring widen (const char* text)
{
    // With a length of -1 the input is read up to its terminator, and the returned count includes
    // the terminating null.
    const auto length = MultiByteToWideChar (CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text, -1, result.data(), length);
    // This drops the null that the conversion wrote at the end, leaving only the text.
    result.resize ((size_t) length - 1);
    return result;
}

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    // It returns null when the object does not support `Interface`. A successful query adds a
    // reference, which the caller must release.
    return object->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly three arguments are needed: the plug-in, the input file and the output file.
    if (argc != 4)
        fail ("usage: vst3-probe PLUGIN.vst3 IN.raw OUT.raw");

    // The path is converted from UTF-8 so that non-ASCII paths reach the wide-character loader
    // intact.
    auto* module = LoadLibraryW (widen (argv[1]).c_str());

    if (module == nullptr)
        fail ("LoadLibrary failed on " + std::string (argv[1]));

    using InitDll = bool (*)();
    using GetFactory = IPluginFactory* (*) ();
    auto init = reinterpret_cast<InitDll> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto getFactory = reinterpret_cast<GetFactory> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));

    // `init()` is called only when both exports were found, because `||` short-circuits.
    if (init == nullptr || getFactory == nullptr || ! init())
        fail ("the DLL does not export a working InitDll and GetPluginFactory");

    auto* factory = getFactory();

    if (factory == nullptr)
        fail ("GetPluginFactory returned nothing");

    PFactoryInfo vendor;
    // The return code is not checked, so only the vendor text is used.
    factory->getFactoryInfo (&vendor);
    std::printf ("factory: vendor \"%s\", %d classes\n", vendor.vendor, (int) factory->countClasses());

    Vst::IComponent* component = nullptr;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;

        // Every audio effect class is checked for the expected name. When several create
        // successfully, `component` ends up as the last one.
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::printf ("audio effect class: \"%s\"\n", info.name);

            if (std::strcmp (info.name, "Ostra Tolvane") != 0)
                fail ("the audio effect class is not named \"Ostra Tolvane\"");

            void* object = nullptr;

            if (factory->createInstance (info.cid, Vst::IComponent::iid, &object) == kResultOk)
                component = static_cast<Vst::IComponent*> (object);
        }
    }

    // `initialize` gets no host context. The component must accept that before its buses can be
    // queried.
    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        fail ("no audio effect component could be created and initialised");

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        Vst::BusInfo bus;

        // The test needs exactly one main audio bus each way, and that bus must have two channels.
        if (component->getBusCount (Vst::kAudio, direction) != 1 || component->getBusInfo (Vst::kAudio, direction, 0, bus) != kResultOk || bus.channelCount != 2)
            fail ("the main audio buses are not one stereo input and one stereo output");
    }

    std::printf ("buses: stereo in, stereo out\n");

    auto* processor = query<Vst::IAudioProcessor> (component);

    if (processor == nullptr)
        fail ("the component has no IAudioProcessor");

    constexpr int32 blockSize = 512;
    Vst::SpeakerArrangement stereo[] = { Vst::SpeakerArr::kStereo };
    Vst::ProcessSetup setup { Vst::kOffline, Vst::kSample32, blockSize, 48000.0 };

    // `setBusArrangements` reports success as `kResultTrue`, not `kResultOk`. The setup asks for
    // offline mode, 32-bit samples, at most 512 samples per block and 48 kHz.
    if (processor->setBusArrangements (stereo, 1, stereo, 1) != kResultTrue || processor->setupProcessing (setup) != kResultOk)
        fail ("the processor refused stereo at 48 kHz in blocks of 512");

    // The buses are activated, then the component, then processing, in that order, after the setup
    // above. The return codes are not checked.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->setActive (true);
    processor->setProcessing (true);

    std::ifstream in (argv[2], std::ios::binary);
    // An input file that is missing or unreadable reads as empty, so no frames are processed and
    // the output file is empty.
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // Each frame is two floats, 8 bytes. Trailing bytes that do not make a whole frame are left
    // out.
    const auto frames = (int32) (bytes.size() / (2 * sizeof (float)));
    std::vector<float> interleaved ((size_t) frames * 2);
    std::memcpy (interleaved.data(), bytes.data(), interleaved.size() * sizeof (float));

    std::vector<float> inL ((size_t) blockSize), inR ((size_t) blockSize), outL ((size_t) blockSize), outR ((size_t) blockSize);
    std::vector<float> result (interleaved.size());

    for (int32 start = 0; start < frames; start += blockSize)
    {
        // The last block may be shorter than 512 samples. `numSamples` tells the plug-in how many
        // to use.
        const auto n = std::min (blockSize, frames - start);

        for (int32 i = 0; i < n; ++i)
        {
            inL[(size_t) i] = interleaved[(size_t) (start + i) * 2];
            inR[(size_t) i] = interleaved[(size_t) (start + i) * 2 + 1];
        }

        float* inputs[] = { inL.data(), inR.data() };
        float* outputs[] = { outL.data(), outR.data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;

        // Every field not set here keeps its default, which is what leaves the run with no
        // transport, no parameter changes and no events.
        Vst::ProcessData data;
        data.processMode = Vst::kOffline;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;

        // Any result other than `kResultOk` stops the run, and no output file is written.
        if (processor->process (data) != kResultOk)
            fail ("process() failed at frame " + std::to_string (start));

        for (int32 i = 0; i < n; ++i)
        {
            result[(size_t) (start + i) * 2] = outL[(size_t) i];
            result[(size_t) (start + i) * 2 + 1] = outR[(size_t) i];
        }
    }

    // Teardown reverses the setup. The reference that `query` added is released before the
    // component is terminated and released.
    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
    factory->release();

    // The output is written only after the plug-in has been shut down, with the same interleaved
    // layout as the input.
    std::ofstream out (argv[3], std::ios::binary);
    out.write (reinterpret_cast<const char*> (result.data()), (std::streamsize) (result.size() * sizeof (float)));

    if (! out)
        fail ("could not write " + std::string (argv[3]));

    std::printf ("processed %d frames\n", (int) frames);

    using ExitDll = bool (*)();

    // `ExitDll` is optional, so it is called only when the module exports it, and always before
    // the library is unloaded.
    if (auto exitDll = reinterpret_cast<ExitDll> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll"))))
        exitDll();

    FreeLibrary (module);
    return 0;
}
