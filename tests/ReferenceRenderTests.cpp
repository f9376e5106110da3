#include "support/ReferenceScenarios.h"

#include <gtest/gtest.h>

// Every vector target must render each scenario within 1e-6 (-120 dBFS) of its recording, so any
// change to the audio path that changes the sound fails here. After a deliberate change of sound,
// record them again with build/record-reference-renders (never a test: it compares nothing).

namespace ostra::test
{
TEST (ReferenceRenders, EveryTargetRendersTheRecordedSamplesWithin1e6)
{
    for (const auto target : targetsToTest ("Reference renders"))
    {
        ForcedSimdTarget forced (target);

        for (const auto& s : reference::scenarios())
        {
            SCOPED_TRACE (juce::String (s.name) + " with " + simd::targetName (target));
            const auto expected = loadRecording (reference::file (s));
            ASSERT_TRUE (expected.has_value()) << reference::file (s).getFullPathName();

            const auto departure = compareWithRecording (reference::render (s), *expected);
            EXPECT_TRUE (departure.matches()) << describe (departure);
        }
    }
}
} // namespace ostra::test
