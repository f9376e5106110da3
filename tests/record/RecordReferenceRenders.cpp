// Records the reference renders again after a deliberate change of sound: each scenario rendered
// with the machine's best vector target, written where ReferenceRenders reads it (or into the
// folder given). It compares nothing and is no test; review the change of sound before
// committing what it wrote.

#include "support/ReferenceScenarios.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    using namespace ostra::test;
    const juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& s : reference::scenarios())
    {
        const auto into = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getChildFile (reference::file (s).getFileName())
                                   : reference::file (s);
        const auto bytes = asRecording (reference::render (s));

        if (! into.getParentDirectory().createDirectory() || ! into.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "record-reference-renders: cannot write %s\n", into.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("%s (%s)\n", into.getFullPathName().toRawUTF8(), ostra::simd::targetName (ostra::simd::preferredTarget()));
    }

    return 0;
}
