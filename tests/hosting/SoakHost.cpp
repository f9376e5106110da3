// The VST3 in a host that keeps it busy for a long time, the way hosts do, for tools/soak:
//   - an audio thread paced like a sound card, at block sizes from 1 to 4096 that change, and at
//     44.1, 48 and 96 kHz (each change through releaseResources and prepareToPlay), fed music-like
//     input (pink noise and tones, silences, slow fades to silence);
//   - a second thread that saves and restores the state and moves parameters while it plays;
//   - the editor opened and closed in a loop on the message thread, with drags on the crossover
//     display and on knobs made of XTEST mouse events (real X input, as a user's).
// Every block's cost is the audio thread's own CPU time (CLOCK_THREAD_CPUTIME_ID), not the wall
// time, so what other work on a loaded machine does to the clock does not count as ours. Now and
// then a denormal probe plays noise, a slow fade and silence at 48 kHz in blocks of 256, and
// compares the cost of the silent blocks with that of the noisy ones.
//
//     OstraHostTests --soak-host VST3_BUNDLE SECONDS OPENINGS SEED
//
// It prints "checkpoint warm" after the warm-up and "checkpoint end" at the end, each with the
// editor closed, and waits for a line on its standard input (tools/soak reads the memory, the file
// descriptors and the X resources then); last comes one line "result {...}" (JSON).

#include "SoakHost.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace ostra::test
{
namespace
{
    using Clock = std::chrono::steady_clock;

    std::int64_t threadCpuNanoseconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
    }

    /** Shares of a period on a log scale (0.6 % apart) from 1e-6 to 100: percentiles without
    keeping every block, and nothing allocated while it runs. */
    class CostHistogram
    {
    public:
        void add (double share) noexcept
        {
            ++total;
            maximum = std::max (maximum, share);
            const auto position = std::log10 (std::max (share, lowest)) - std::log10 (lowest);
            const auto bin = std::min ((int) (position * binsPerDecade), numBins - 1);
            ++counts[(size_t) std::max (bin, 0)];
        }

        double percentile (double p) const noexcept
        {
            const auto wanted = (std::uint64_t) std::ceil (p * (double) total);
            std::uint64_t seen = 0;

            for (int bin = 0; bin < numBins; ++bin)
            {
                seen += counts[(size_t) bin];
                if (seen >= wanted && seen > 0)
                    return std::min (maximum, lowest * std::pow (10.0, (bin + 1) / (double) binsPerDecade));
            }

            return maximum;
        }

        std::uint64_t total = 0;
        double maximum = 0.0;

    private:
        static constexpr double lowest = 1.0e-6;
        static constexpr int binsPerDecade = 375, numBins = 8 * binsPerDecade;
        std::array<std::uint64_t, (size_t) numBins> counts {};
    };

    /** Music-like stereo input: scenes of pink noise, tones or both at a random level, silences, and
    slow fades to silence (each followed by silence). */
    class MusicSource
    {
    public:
        explicit MusicSource (juce::int64 seed)
            : random (seed) {}

        void render (float* left, float* right, int numSamples, double sampleRate) noexcept
        {
            for (int i = 0; i < numSamples; ++i)
            {
                if (remaining-- <= 0)
                    nextScene (sampleRate);

                float l = 0.0f, r = 0.0f;

                if (kind != Kind::silence)
                {
                    if (kind != Kind::tones)
                    {
                        l += pink (0) * 0.25f;
                        r += pink (1) * 0.25f;
                    }

                    if (kind != Kind::noise)
                        for (size_t t = 0; t < phases.size(); ++t)
                        {
                            const auto s = 0.3f * (float) std::sin (phases[t]);
                            l += s * (t == 1 ? 0.5f : 1.0f);
                            r += s * (t == 2 ? 0.5f : 1.0f);
                            phases[t] = std::fmod (phases[t] + increments[t], juce::MathConstants<double>::twoPi);
                        }

                    l *= gain;
                    r *= gain;
                    gain *= fadeFactor;
                }

                left[i] = l;
                right[i] = r;
            }
        }

        /** Plays a fixed scene for the denormal probe: noise at -12 dBFS, then the same fading by
        120 dB over the given time, then silence. */
        void startProbeScene (double sampleRate, double noiseSeconds, double fadeSeconds)
        {
            kind = Kind::noise;
            gain = 0.5f;
            fadeFactor = 1.0f;
            remaining = (juce::int64) (noiseSeconds * sampleRate);
            pendingFade = (juce::int64) (fadeSeconds * sampleRate);
        }

    private:
        enum class Kind
        {
            noise,
            tones,
            both,
            silence
        };

        void nextScene (double sampleRate)
        {
            if (pendingFade > 0)
            {
                // The slow fade: 120 dB down over its length, then silence.
                fadeFactor = (float) std::pow (10.0, -6.0 / (double) pendingFade);
                remaining = pendingFade;
                pendingFade = 0;
                afterFade = true;
                return;
            }

            if (afterFade)
            {
                afterFade = false;
                kind = Kind::silence;
                remaining = (juce::int64) ((2.0 + 3.0 * random.nextDouble()) * sampleRate);
                return;
            }

            const auto choice = random.nextInt (10);
            fadeFactor = 1.0f;
            gain = juce::Decibels::decibelsToGain (-30.0f + 24.0f * random.nextFloat());
            kind = choice < 3 ? Kind::noise : choice < 5 ? Kind::tones
                                          : choice < 7   ? Kind::both
                                                         : Kind::silence;
            remaining = (juce::int64) ((1.0 + 5.0 * random.nextDouble()) * sampleRate);

            for (auto& increment : increments)
                increment = juce::MathConstants<double>::twoPi * 40.0 * std::pow (150.0, random.nextDouble()) / sampleRate;

            if (choice == 9) // music that fades out slowly
                pendingFade = (juce::int64) ((3.0 + 5.0 * random.nextDouble()) * sampleRate);
        }

        float pink (int channel) noexcept
        {
            // Paul Kellet's economy filter over white noise: about -3 dB per octave.
            auto& b = pinkState[(size_t) channel];
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            b[0] = 0.99765f * b[0] + white * 0.0990460f;
            b[1] = 0.96300f * b[1] + white * 0.2965164f;
            b[2] = 0.57000f * b[2] + white * 1.0526913f;
            return b[0] + b[1] + b[2] + white * 0.1848f;
        }

        juce::Random random;
        Kind kind = Kind::silence;
        juce::int64 remaining = 0, pendingFade = 0;
        bool afterFade = false;
        float gain = 0.0f, fadeFactor = 1.0f;
        std::array<double, 3> phases {}, increments {};
        std::array<std::array<float, 3>, 2> pinkState {};
    };

    /** XTEST through Xlib, loaded at run time: the pointer moves and buttons of a real user. */
    class FakeMouse
    {
    public:
        FakeMouse()
        {
            x11 = dlopen ("libX11.so.6", RTLD_NOW);
            xtst = dlopen ("libXtst.so.6", RTLD_NOW);

            if (x11 == nullptr || xtst == nullptr)
                return;

            openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
            closeDisplay = (CloseDisplay) dlsym (x11, "XCloseDisplay");
            flush = (Flush) dlsym (x11, "XFlush");
            motion = (Motion) dlsym (xtst, "XTestFakeMotionEvent");
            button = (Button) dlsym (xtst, "XTestFakeButtonEvent");

            if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && motion != nullptr && button != nullptr)
                display = openDisplay (nullptr);
        }

        ~FakeMouse()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        bool works() const noexcept { return display != nullptr; }

        void move (int x, int y) const
        {
            motion (display, -1, x, y, 0);
            flush (display);
        }

        void press (bool down) const
        {
            button (display, 1, down ? 1 : 0, 0);
            flush (display);
        }

    private:
        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        using Flush = int (*) (void*);
        using Motion = int (*) (void*, int, int, int, unsigned long);
        using Button = int (*) (void*, unsigned int, int, unsigned long);

        void *x11 = nullptr, *xtst = nullptr, *display = nullptr;
        OpenDisplay openDisplay = nullptr;
        CloseDisplay closeDisplay = nullptr;
        Flush flush = nullptr;
        Motion motion = nullptr;
        Button button = nullptr;
    };

    /** The host's window, made once and kept on the screen (JUCE 7.0.5 never frees the colormap it
    makes for each window, so a window per opening would leak one of the host's own each time):
    no decoration, at the screen's top left, so the editor's design coordinates (scaled) are
    screen coordinates. */
    class EditorWindow final : public juce::Component
    {
    public:
        EditorWindow()
        {
            setSize (1280, 900);
            setTopLeftPosition (0, 0);
            addToDesktop (0);
            setVisible (true);
        }

        void open (juce::AudioProcessorEditor* e)
        {
            editor.reset (e);
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }

        void close() { editor.reset(); }

        bool isOpen() const noexcept { return editor != nullptr; }

        float scale() const noexcept { return (float) editor->getWidth() / 1280.0f; }

    private:
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    /** Counts the edit gestures the plug-in's editor tells the host about: the proof that the fake
    drags reached a control (the other thread's changes come without gestures). */
    struct GestureCounter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                ++gestures;
        }
        std::atomic<int> gestures { 0 };
    };

    class SoakHost final : private juce::Timer
    {
    public:
        SoakHost (std::unique_ptr<juce::AudioPluginInstance> loaded, std::unique_ptr<juce::AudioPluginInstance> second, double seconds, int openings, juce::int64 seed, std::function<void (int)> whenDone)
            : instance (std::move (loaded))
            , twin (std::move (second))
            , totalSeconds (seconds)
            , cycleSeconds (seconds / std::max (openings, 1))
            , music (seed)
            , stateRandom (seed + 1)
            , editorRandom (seed + 2)
            , audioRandom (seed + 3)
            , finished (std::move (whenDone))
        {
            for (auto* parameter : instance->getParameters())
                parameter->addListener (&gestureCounter);

            instance->enableAllBuses();
            instance->prepareToPlay (48000.0, maxBlock);
            twin->enableAllBuses();
            twin->prepareToPlay (48000.0, maxBlock);
            started = Clock::now();
            audio = std::thread ([this]
                                 { runAudio(); });
            state = std::thread ([this]
                                 { runStateChanges(); });
            input = std::thread ([this]
                                 { readInput(); });
            input.detach(); // it blocks on standard input, which tools/soak keeps open to the end
            startTimer (tickMilliseconds);
        }

        ~SoakHost() override
        {
            stopTimer();
            stopThreads();
            window.close();
            twin->releaseResources();

            for (auto* parameter : instance->getParameters())
                parameter->removeListener (&gestureCounter);
        }

    private:
        static constexpr int maxBlock = 4096, tickMilliseconds = 15;

        enum class Stage
        {
            closed,
            settling,
            dragging,
            holding,
            checkpoint
        };

        struct Step
        {
            int x, y;
            int button; // -1 no change, 0 release, 1 press
        };

        double elapsed() const { return std::chrono::duration<double> (Clock::now() - started).count(); }

        // --- the audio thread ----------------------------------------------------------------------
        void runAudio()
        {
            sched_param priority {};
            priority.sched_priority = 10;
            realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;

            // What reading the clock twice costs on its own, taken off every block's figure.
            std::int64_t overhead = std::numeric_limits<std::int64_t>::max();
            for (int i = 0; i < 2000; ++i)
            {
                const auto a = threadCpuNanoseconds();
                overhead = std::min (overhead, threadCpuNanoseconds() - a);
            }
            clockOverhead = overhead;

            juce::AudioBuffer<float> buffer (2, maxBlock);
            juce::MidiBuffer midi;
            const std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };
            double rate = 48000.0, audioSeconds = 0.0, silentSeconds = 0.0;
            auto paceStart = Clock::now();
            auto nextProbe = 20.0;
            int segment = 0;

            auto play = [&] (int numSamples, bool measured)
            {
                auto* left = buffer.getWritePointer (0);
                auto* right = buffer.getWritePointer (1);
                music.render (left, right, numSamples, rate);

                bool inputSilent = true;
                for (int i = 0; i < numSamples && inputSilent; ++i)
                    inputSilent = left[i] == 0.0f && right[i] == 0.0f;

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
                const auto before = threadCpuNanoseconds();
                instance->processBlock (block, midi);
                const auto cost = std::max<std::int64_t> (threadCpuNanoseconds() - before - clockOverhead, 0);
                ++blocks;

                const auto share = (double) cost * 1.0e-9 / ((double) numSamples / rate);
                if (measured)
                {
                    (numSamples >= 32 ? costsFrom32 : costsBelow32).add (share);
                    noteWorst (share, numSamples, rate);
                }
                ++blocksSincePrepare;

                const auto loudBefore = notSilent;
                checkOutput (left, right, numSamples, inputSilent && silentSeconds >= settleSeconds);

                // What came before the first block that was not silent when it should have been.
                if (notSilent > loudBefore && firstLoud.numSamples == 0)
                    firstLoud = { numSamples, rate, blocksSincePrepare, silentSeconds, elapsed() - lastRestore.load(), elapsed() - lastChange.load() };
                silentSeconds = inputSilent ? silentSeconds + numSamples / rate : 0.0;

                // Paced like a sound card: never more than a few milliseconds ahead of the clock; a
                // stall of the machine starts the pace again instead of a burst to catch up.
                audioSeconds += numSamples / rate;
                const auto wall = std::chrono::duration<double> (Clock::now() - paceStart).count();
                if (audioSeconds - wall > 0.003)
                    std::this_thread::sleep_for (std::chrono::duration<double> (audioSeconds - wall - 0.002));
                else if (wall - audioSeconds > 0.5)
                {
                    ++paceRestarts;
                    paceStart = Clock::now();
                    audioSeconds = 0.0;
                }

                return cost;
            };

            auto prepare = [&] (double newRate)
            {
                instance->releaseResources();
                rate = newRate;
                instance->prepareToPlay (rate, maxBlock);
                ++prepares;
                blocksSincePrepare = 0;
            };

            while (running)
            {
                if (elapsed() >= nextProbe)
                {
                    probeDenormals (play, prepare, rate);
                    nextProbe = elapsed() + 30.0;
                    continue;
                }

                // The first segments visit every rate at the largest block, so the warm-up has seen
                // every size of buffer the plug-in keeps.
                const auto newRate = segment < 3 ? rates[(size_t) segment] : (audioRandom.nextInt (4) == 0 ? rates[(size_t) audioRandom.nextInt (3)] : rate);
                if (newRate != rate || segment == 0)
                    prepare (newRate);

                const auto size = segment < 3 ? maxBlock : juce::jlimit (1, maxBlock, (int) std::round (std::pow (2.0, 12.0 * audioRandom.nextDouble())));
                // Each segment lasts about half a second, and at least a few blocks.
                const auto count = std::max (4, (int) (0.5 * rate / size));
                ++segment;

                for (int b = 0; b < count && running; ++b)
                {
                    // Within a segment a host may also hand over a shorter block now and then.
                    const auto n = audioRandom.nextInt (8) == 0 ? 1 + audioRandom.nextInt (size) : size;
                    play (n, true);
                }
            }

            instance->releaseResources();
        }

        template <typename Play, typename Prepare>
        void probeDenormals (Play& play, Prepare& prepare, double rate)
        {
            // Noise for 1.5 s, a fade over 4 s, then silence, measured from 0.5 s to 3 s after
            // the fade; each of those blocks beside a block of noise through a second instance
            // with the same state, at the same moment, so that what the machine does meanwhile
            // weighs on both alike. The other thread leaves the parameters alone meanwhile.
            constexpr int size = 256;
            probing = true;
            if (rate != 48000.0)
                prepare (48000.0);

            juce::MemoryBlock current;
            instance->getStateInformation (current);
            twin->setStateInformation (current.getData(), (int) current.getSize());

            music.startProbeScene (48000.0, 1.5, 4.0);
            std::array<std::int64_t, 200> noise {}, silence {};
            const auto blocksPerSecond = 48000 / size;
            int noiseCount = 0, silenceCount = 0;

            for (int b = 0; running && b < (int) (9.0 * blocksPerSecond); ++b)
            {
                const auto second = b / (double) blocksPerSecond;
                const auto cost = play (size, false);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < size; ++i)
                        twinBuffer.setSample (channel, i, 0.5f * (audioRandom.nextFloat() - 0.5f));

                juce::MidiBuffer midi;
                const auto before = threadCpuNanoseconds();
                twin->processBlock (twinBuffer, midi);
                const auto noiseCost = std::max<std::int64_t> (threadCpuNanoseconds() - before - clockOverhead, 0);

                if (second >= 6.0 && silenceCount < (int) silence.size())
                {
                    silence[(size_t) silenceCount++] = cost;
                    noise[(size_t) noiseCount++] = noiseCost;
                }
            }

            probing = false;

            if (noiseCount < 50 || silenceCount < 50)
                return;

            std::sort (noise.begin(), noise.begin() + noiseCount);
            std::sort (silence.begin(), silence.begin() + silenceCount);
            const auto noiseMedian = (double) noise[(size_t) noiseCount / 2], silenceMedian = (double) silence[(size_t) silenceCount / 2];
            const auto ratio = silenceMedian / std::max (noiseMedian, 1.0);
            ++probes;

            if (ratio > worstProbeRatio)
            {
                worstProbeRatio = ratio;
                worstProbeNoise = noiseMedian;
                worstProbeSilence = silenceMedian;
            }
        }

        /** The costliest blocks of 32 samples or more, with what came before them. */
        void noteWorst (double share, int numSamples, double rate) noexcept
        {
            if (numSamples < 32 || share <= worst.back().share)
                return;

            worst.back() = { share, numSamples, rate, blocksSincePrepare };
            std::sort (worst.begin(), worst.end(), [] (const auto& a, const auto& b)
                       { return a.share > b.share; });
        }

        void checkOutput (const float* left, const float* right, int numSamples, bool shouldBeSilent) noexcept
        {
            for (const auto* channel : { left, right })
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = channel[i];

                    if (std::isnan (x))
                        ++nans;
                    else if (std::isinf (x))
                        ++infinities;
                    else
                    {
                        const auto level = std::abs (x);
                        peak = std::max (peak, level);

                        if (level > overLimit)
                            ++overs;

                        if (shouldBeSilent && level > silenceLimit)
                        {
                            ++notSilent;
                            loudestInSilence = std::max (loudestInSilence, level);
                        }
                    }
                }
        }

        // --- the thread a host saves and restores states on ---------------------------------------
        void runStateChanges()
        {
            std::array<juce::MemoryBlock, 8> saved;
            int savedCount = 0;
            const auto& parameters = instance->getParameters();

            while (running)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10 + stateRandom.nextInt (240)));

                if (probing || ! running)
                    continue;

                const auto action = stateRandom.nextInt (10);

                if (action < 4)
                {
                    for (int k = 1 + stateRandom.nextInt (8); --k >= 0;)
                        parameters[stateRandom.nextInt (parameters.size())]->setValueNotifyingHost (stateRandom.nextFloat());
                    ++parameterChanges;
                    lastChange = elapsed();
                }
                else if (action < 7 || savedCount == 0)
                {
                    instance->getStateInformation (saved[(size_t) (savedCount++ % (int) saved.size())]);
                    ++stateSaves;
                }
                else
                {
                    const auto& blob = saved[(size_t) stateRandom.nextInt (std::min (savedCount, (int) saved.size()))];
                    instance->setStateInformation (blob.getData(), (int) blob.getSize());
                    ++stateRestores;
                    lastRestore = elapsed();
                }
            }
        }

        void readInput()
        {
            std::string line;
            while (std::getline (std::cin, line))
                ++linesRead;
        }

        // --- the editor, on the message thread ----------------------------------------------------
        void timerCallback() override
        {
            const auto now = elapsed();

            switch (stage)
            {
                case Stage::closed:
                    if (now >= totalSeconds && checkpointsPassed == 1)
                        return checkpoint ("end");
                    if (now >= warmUpSeconds() && checkpointsPassed == 0)
                        return checkpoint ("warm");
                    if (now >= nextOpening)
                        openEditor (now);
                    return;

                case Stage::settling:
                    if (now >= stageEnds)
                    {
                        planDrags();
                        stage = Stage::dragging;
                    }
                    return;

                case Stage::dragging:
                    if (nextStep < steps.size())
                    {
                        const auto& step = steps[nextStep++];
                        mouse.move (step.x, step.y);
                        if (step.button >= 0)
                            mouse.press (step.button == 1);
                        return;
                    }
                    stage = Stage::holding;
                    return;

                case Stage::holding:
                    if (now >= stageEnds)
                    {
                        window.close();
                        ++openingsDone;
                        stage = Stage::closed;
                    }
                    return;

                case Stage::checkpoint:
                    if (linesRead > checkpointsPassed)
                    {
                        if (++checkpointsPassed == 2)
                            return finish();
                        stage = Stage::closed;
                    }
                    return;
            }
        }

        double warmUpSeconds() const { return std::max (30.0, 0.1 * totalSeconds); }

        void checkpoint (const char* name)
        {
            // What the allocator keeps of freed memory is not a leak: give it back before
            // tools/soak reads the resident size.
            malloc_trim (0);
            stage = Stage::checkpoint;
            std::cout << "checkpoint " << name << std::endl;
        }

        void openEditor (double now)
        {
            nextOpening = now + cycleSeconds;
            auto* editor = instance->createEditorIfNeeded();

            if (editor == nullptr)
            {
                ++editorFailures;
                return;
            }

            window.open (editor);
            stage = Stage::settling;
            stageEnds = now + std::min (0.4, 0.15 * cycleSeconds);
        }

        void planDrags()
        {
            steps.clear();
            const auto scale = window.scale();
            auto at = [scale] (float x)
            { return juce::roundToInt (x * scale); };

            auto drag = [this, &at] (float x0, float y0, float dx, float dy)
            {
                steps.push_back ({ at (x0), at (y0), -1 });
                steps.push_back ({ at (x0), at (y0), 1 });
                for (int i = 1; i <= 6; ++i)
                    steps.push_back ({ at (x0 + dx * (float) i / 6.0f), at (y0 + dy * (float) i / 6.0f), -1 });
                steps.push_back ({ at (x0 + dx), at (y0 + dy), 0 });
            };

            for (int g = 0; g < 3; ++g)
            {
                if (editorRandom.nextBool())
                {
                    // Anywhere on the crossover display: a press near a crossover picks it up.
                    const auto x = 40.0f + 1200.0f * editorRandom.nextFloat();
                    drag (x, 195.0f, 160.0f * (editorRandom.nextFloat() - 0.5f), 0.0f);
                }
                else
                {
                    // A knob of a band (pan, depth, rate, phase, width), dragged up or down.
                    static constexpr std::array<std::array<float, 2>, 5> knobs { { { 10, 32 }, { 104, 32 }, { 198, 32 }, { 54, 145 }, { 152, 145 } } };
                    const auto& knob = knobs[(size_t) editorRandom.nextInt (5)];
                    const auto band = (float) editorRandom.nextInt (4);
                    drag (22.0f + 309.0f * band + knob[0] + 44.0f, 315.0f + knob[1] + 54.0f, 0.0f, 120.0f * (editorRandom.nextFloat() - 0.5f));
                }
            }

            nextStep = 0;
            stageEnds = elapsed() + std::max (0.05, 0.6 * cycleSeconds - 0.4);
        }

        void stopThreads()
        {
            running = false;
            if (audio.joinable())
                audio.join();
            if (state.joinable())
                state.join();
        }

        void finish()
        {
            stopTimer();
            stopThreads();

            auto figure = [] (double share)
            { return juce::String (share, 6); };
            const auto& c = costsFrom32;
            const auto& s = costsBelow32;
            std::cout << "result {"
                      << "\"seconds\":" << juce::String (elapsed(), 1)
                      << ",\"blocks\":" << blocks
                      << ",\"blocks_from_32\":" << c.total << ",\"blocks_below_32\":" << s.total
                      << ",\"p50\":" << figure (c.percentile (0.5)) << ",\"p99\":" << figure (c.percentile (0.99))
                      << ",\"p999\":" << figure (c.percentile (0.999)) << ",\"max\":" << figure (c.maximum)
                      << ",\"small_p50\":" << figure (s.percentile (0.5)) << ",\"small_p99\":" << figure (s.percentile (0.99))
                      << ",\"small_p999\":" << figure (s.percentile (0.999)) << ",\"small_max\":" << figure (s.maximum)
                      << ",\"clock_overhead_ns\":" << clockOverhead
                      << ",\"realtime\":" << (realtime ? "true" : "false")
                      << ",\"prepares\":" << prepares << ",\"pace_restarts\":" << paceRestarts
                      << ",\"state_saves\":" << stateSaves << ",\"state_restores\":" << stateRestores
                      << ",\"parameter_changes\":" << parameterChanges
                      << ",\"openings\":" << openingsDone << ",\"editor_failures\":" << editorFailures
                      << ",\"xtest\":" << (mouse.works() ? "true" : "false")
                      << ",\"gestures\":" << gestureCounter.gestures.load()
                      << ",\"probes\":" << probes << ",\"probe_ratio\":" << juce::String (worstProbeRatio, 3)
                      << ",\"probe_noise_ns\":" << juce::String (worstProbeNoise, 0) << ",\"probe_silence_ns\":" << juce::String (worstProbeSilence, 0)
                      << ",\"nans\":" << nans << ",\"infinities\":" << infinities << ",\"overs\":" << overs
                      << ",\"peak\":" << juce::String (peak, 4)
                      << ",\"not_silent\":" << notSilent << ",\"loudest_in_silence\":" << juce::String (loudestInSilence, 9)
                      << ",\"first_loud\":[" << firstLoud.numSamples << "," << firstLoud.rate << "," << firstLoud.afterPrepare << ","
                      << juce::String (firstLoud.silentFor, 3) << "," << juce::String (firstLoud.afterRestore, 3) << "," << juce::String (firstLoud.afterChange, 3) << "]"
                      << ",\"worst\":[";
            for (size_t w = 0; w < worst.size(); ++w)
                std::cout << (w > 0 ? "," : "") << "[" << figure (worst[w].share) << "," << worst[w].numSamples << "," << worst[w].rate << "," << worst[w].afterPrepare << "]";
            std::cout << "]}" << std::endl;

            finished (0);
        }

        std::unique_ptr<juce::AudioPluginInstance> instance, twin;
        juce::AudioBuffer<float> twinBuffer { 2, 256 };
        const double totalSeconds, cycleSeconds;
        MusicSource music;
        juce::Random stateRandom, editorRandom, audioRandom;
        std::function<void (int)> finished;
        Clock::time_point started;
        std::thread audio, state, input;
        std::atomic<bool> running { true }, probing { false };
        std::atomic<int> linesRead { 0 };

        // The audio thread's figures (read once it has ended).
        static constexpr double settleSeconds = 1.0;
        static constexpr float overLimit = 15.8489f /* +24 dBFS */, silenceLimit = 1.0e-6f /* -120 dBFS */;
        CostHistogram costsFrom32, costsBelow32;
        struct Worst
        {
            double share = 0.0;
            int numSamples = 0;
            double rate = 0.0;
            std::int64_t afterPrepare = 0;
        };
        std::array<Worst, 6> worst {};
        std::int64_t blocksSincePrepare = 0;
        struct FirstLoud
        {
            int numSamples = 0;
            double rate = 0.0;
            std::int64_t afterPrepare = 0;
            double silentFor = 0.0, afterRestore = 0.0, afterChange = 0.0;
        } firstLoud;
        std::atomic<double> lastRestore { 0.0 }, lastChange { 0.0 };
        std::int64_t clockOverhead = 0, blocks = 0, nans = 0, infinities = 0, overs = 0, notSilent = 0;
        int prepares = 0, paceRestarts = 0, probes = 0;
        bool realtime = false;
        float peak = 0.0f, loudestInSilence = 0.0f;
        double worstProbeRatio = 0.0, worstProbeNoise = 0.0, worstProbeSilence = 0.0;

        std::atomic<int> stateSaves { 0 }, stateRestores { 0 }, parameterChanges { 0 };

        // The message thread's.
        FakeMouse mouse;
        GestureCounter gestureCounter;
        EditorWindow window;
        Stage stage = Stage::closed;
        std::vector<Step> steps;
        size_t nextStep = 0;
        double nextOpening = 1.0, stageEnds = 0.0;
        int openingsDone = 0, editorFailures = 0, checkpointsPassed = 0;
    };

    std::unique_ptr<SoakHost> soakHost;
} // namespace

void startSoakHost (const juce::StringArray& arguments, std::function<void (int)> finished)
{
    if (arguments.size() < 4)
    {
        std::cerr << "usage: OstraHostTests --soak-host VST3_BUNDLE SECONDS OPENINGS SEED\n";
        finished (2);
        return;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, arguments[0]);

    if (found.isEmpty())
    {
        std::cerr << "soak host: no plug-in at " << arguments[0] << "\n";
        finished (1);
        return;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 4096, error);
    auto twin = instance != nullptr ? format.createInstanceFromDescription (*found[0], 48000.0, 4096, error) : nullptr;

    if (instance == nullptr || twin == nullptr)
    {
        std::cerr << "soak host: " << error << "\n";
        finished (1);
        return;
    }

    soakHost = std::make_unique<SoakHost> (std::move (instance), std::move (twin), arguments[1].getDoubleValue(), arguments[2].getIntValue(), arguments[3].getLargeIntValue(), std::move (finished));
}

void stopSoakHost() { soakHost.reset(); }
} // namespace ostra::test
