/* The JACK side of tools/soak: a source client that plays music-like stereo input (pink noise and
   tones at random levels, silences, slow fades to silence) and a sink client that checks what
   comes back, live: no NaN, no infinity, nothing above +24 dBFS, and silence (-120 dBFS) once the
   input has been silent for a second. The sink also counts the server's xruns.

       soak-client SEED

   tools/soak connects soak-src:out_* to the plug-in's inputs and its outputs to soak-sink:in_*
   (or soak-src straight to soak-sink on the reference server). It prints "ready" once both run,
   and one line "result {...}" (JSON) when it gets SIGTERM or SIGINT. */

#include <jack/jack.h>
#include <math.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define SETTLE_SECONDS 1.0
#define OVER_LIMIT 15.8489f     /* +24 dBFS */
#define SILENCE_LIMIT 1.0e-6f   /* -120 dBFS */

static jack_client_t *source, *sink;
static jack_port_t *outs[2], *ins[2];
static volatile sig_atomic_t stopping = 0;

/* written by the source's thread, read by the sink's (the next in the same period) */
static atomic_llong silentFrames;

/* the sink's figures */
static atomic_llong periods, xruns, nans, infinities, overs, notSilent, checkedSilentPeriods;
static _Atomic float peak, loudestInSilence;

/* --- the music -------------------------------------------------------------------------- */
enum { NOISE, TONES, BOTH, SILENCE };
static uint64_t rng = 88172645463325252ull;
static int kind = SILENCE;
static long long remaining = 0, pendingFade = 0;
static int afterFade = 0;
static float gain = 0.0f, fadeFactor = 1.0f;
static double phases[3], increments[3];
static float pinkState[2][3];

static double uniform (void)
{
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return (double) (rng >> 11) / 9007199254740992.0;
}

static void nextScene (double rate)
{
    if (pendingFade > 0)
    {
        /* the slow fade: 120 dB down over its length, then silence */
        fadeFactor = (float) pow (10.0, -6.0 / (double) pendingFade);
        remaining = pendingFade;
        pendingFade = 0;
        afterFade = 1;
        return;
    }

    if (afterFade)
    {
        afterFade = 0;
        kind = SILENCE;
        remaining = (long long) ((2.0 + 3.0 * uniform()) * rate);
        return;
    }

    int choice = (int) (uniform() * 10.0);
    fadeFactor = 1.0f;
    gain = powf (10.0f, (-30.0f + 24.0f * (float) uniform()) / 20.0f);
    kind = choice < 3 ? NOISE : choice < 5 ? TONES : choice < 7 ? BOTH : SILENCE;
    remaining = (long long) ((1.0 + 5.0 * uniform()) * rate);

    for (int t = 0; t < 3; ++t)
        increments[t] = 2.0 * M_PI * 40.0 * pow (150.0, uniform()) / rate;

    if (choice == 9) /* music that fades out slowly */
        pendingFade = (long long) ((3.0 + 5.0 * uniform()) * rate);
}

static float pink (int channel)
{
    /* Paul Kellet's economy filter over white noise: about -3 dB per octave */
    float* b = pinkState[channel];
    float white = (float) (uniform() * 2.0 - 1.0);
    b[0] = 0.99765f * b[0] + white * 0.0990460f;
    b[1] = 0.96300f * b[1] + white * 0.2965164f;
    b[2] = 0.57000f * b[2] + white * 1.0526913f;
    return b[0] + b[1] + b[2] + white * 0.1848f;
}

static int playSource (jack_nframes_t n, void* arg)
{
    (void) arg;
    float* left = jack_port_get_buffer (outs[0], n);
    float* right = jack_port_get_buffer (outs[1], n);
    double rate = (double) jack_get_sample_rate (source);
    int silent = 1;

    for (jack_nframes_t i = 0; i < n; ++i)
    {
        if (remaining-- <= 0)
            nextScene (rate);

        float l = 0.0f, r = 0.0f;

        if (kind != SILENCE)
        {
            if (kind != TONES)
            {
                l += pink (0) * 0.25f;
                r += pink (1) * 0.25f;
            }

            if (kind != NOISE)
                for (int t = 0; t < 3; ++t)
                {
                    float s = 0.3f * (float) sin (phases[t]);
                    l += s * (t == 1 ? 0.5f : 1.0f);
                    r += s * (t == 2 ? 0.5f : 1.0f);
                    phases[t] = fmod (phases[t] + increments[t], 2.0 * M_PI);
                }

            l *= gain;
            r *= gain;
            gain *= fadeFactor;
        }

        left[i] = l;
        right[i] = r;
        silent = silent && l == 0.0f && r == 0.0f;
    }

    atomic_store (&silentFrames, silent ? atomic_load (&silentFrames) + n : 0);
    return 0;
}

static void raise_to (_Atomic float* figure, float value)
{
    if (value > atomic_load (figure))
        atomic_store (figure, value);
}

static int checkSink (jack_nframes_t n, void* arg)
{
    (void) arg;
    double rate = (double) jack_get_sample_rate (sink);
    /* the whole period silent at the input, and a second of silence before it */
    int shouldBeSilent = atomic_load (&silentFrames) >= (long long) (SETTLE_SECONDS * rate) + (long long) n;

    if (shouldBeSilent)
        atomic_fetch_add (&checkedSilentPeriods, 1);

    for (int c = 0; c < 2; ++c)
    {
        const float* x = jack_port_get_buffer (ins[c], n);

        for (jack_nframes_t i = 0; i < n; ++i)
        {
            if (isnan (x[i]))
                atomic_fetch_add (&nans, 1);
            else if (isinf (x[i]))
                atomic_fetch_add (&infinities, 1);
            else
            {
                float level = fabsf (x[i]);
                raise_to (&peak, level);

                if (level > OVER_LIMIT)
                    atomic_fetch_add (&overs, 1);

                if (shouldBeSilent && level > SILENCE_LIMIT)
                {
                    atomic_fetch_add (&notSilent, 1);
                    raise_to (&loudestInSilence, level);
                }
            }
        }
    }

    atomic_fetch_add (&periods, 1);
    return 0;
}

static int countXrun (void* arg)
{
    (void) arg;
    atomic_fetch_add (&xruns, 1);
    return 0;
}

static void stop (int signal)
{
    (void) signal;
    stopping = 1;
}

static jack_client_t* open_client (const char* name)
{
    jack_status_t status;
    jack_client_t* client = jack_client_open (name, JackNoStartServer, &status);

    if (client == NULL)
    {
        fprintf (stderr, "soak-client: cannot open the JACK client %s (status 0x%x)\n", name, (unsigned) status);
        exit (1);
    }

    return client;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: soak-client SEED\n");
        return 2;
    }

    rng ^= (uint64_t) strtoull (argv[1], NULL, 10) * 2654435761ull;
    signal (SIGTERM, stop);
    signal (SIGINT, stop);

    source = open_client ("soak-src");
    sink = open_client ("soak-sink");
    outs[0] = jack_port_register (source, "out_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    outs[1] = jack_port_register (source, "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ins[0] = jack_port_register (sink, "in_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ins[1] = jack_port_register (sink, "in_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (source, playSource, NULL);
    jack_set_process_callback (sink, checkSink, NULL);
    jack_set_xrun_callback (sink, countXrun, NULL);

    if (jack_activate (source) != 0 || jack_activate (sink) != 0)
    {
        fprintf (stderr, "soak-client: cannot activate\n");
        return 1;
    }

    printf ("ready\n");
    fflush (stdout);

    /* the server's DSP load (the wall time of a period's work, every client's) each second */
    double loadSum = 0.0, loadMax = 0.0;
    long loadCount = 0;

    while (! stopping)
    {
        sleep (1);
        double load = (double) jack_cpu_load (sink);
        loadSum += load;
        loadMax = load > loadMax ? load : loadMax;
        ++loadCount;
    }

    jack_deactivate (sink);
    jack_deactivate (source);
    printf ("result {\"periods\":%lld,\"xruns\":%lld,\"nans\":%lld,\"infinities\":%lld,\"overs\":%lld,"
            "\"peak\":%.4f,\"checked_silent_periods\":%lld,\"not_silent\":%lld,\"loudest_in_silence\":%.9f,"
            "\"dsp_load_mean\":%.2f,\"dsp_load_max\":%.2f}\n",
            atomic_load (&periods), atomic_load (&xruns), atomic_load (&nans), atomic_load (&infinities),
            atomic_load (&overs), (double) atomic_load (&peak), atomic_load (&checkedSilentPeriods),
            atomic_load (&notSilent), (double) atomic_load (&loudestInSilence),
            loadCount ? loadSum / (double) loadCount : 0.0, loadMax);
    fflush (stdout);
    jack_client_close (sink);
    jack_client_close (source);
    return 0;
}
