// Draws the editor's reference pictures again after a deliberate change of look, where
// SnapshotReference reads them (or into the folder given). It compares nothing and is no test;
// look at what it drew before committing it.

#include "support/ReferencePictures.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    using namespace ostra::test;
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile noise (".wav");

    if (! pictures::writeNoise (noise.getFile()))
    {
        std::fprintf (stderr, "record-reference-pictures: cannot write %s\n", noise.getFile().getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& picture : pictures::all())
    {
        const auto into = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getChildFile (pictures::reference (picture).getFileName())
                                   : pictures::reference (picture);

        if (! into.getParentDirectory().createDirectory())
        {
            std::fprintf (stderr, "record-reference-pictures: cannot make %s\n", into.getParentDirectory().getFullPathName().toRawUTF8());
            return 1;
        }

        if (const auto error = pictures::draw (picture, noise.getFile(), into); ! error.empty())
        {
            std::fprintf (stderr, "record-reference-pictures: %s", error.c_str());
            return 1;
        }

        std::printf ("%s\n", into.getFullPathName().toRawUTF8());
    }

    return 0;
}
