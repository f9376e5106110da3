#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A home of its own: editors keep the user's zoom in the configuration folder, and a test
    // must never write into the real user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ostra-tests-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // The tests draw offscreen. With no DISPLAY set, JUCE would connect to display :0 whenever a
    // server runs there (a desktop, another program's Xvfb) and wake for its traffic; the tests
    // that need a window run under a display of their own.
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":ostra-tests-have-no-display", 1);

    int result = 0;
    {
        // The parameter tree and the editor expect JUCE's message manager on this thread.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
