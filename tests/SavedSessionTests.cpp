#include "support/ExpectedParameters.h"
#include "support/ProcessorHarness.h"
#include "support/RecordedAudio.h"
#include "support/SavedSessions.h"

#include <gtest/gtest.h>

#include <set>

namespace ostra::test
{
// The plain state blobs of 0.1.1 (its processor's, as the standalone app and ostra keep them, and a
// factory preset's file); the VST3's and LV2's host-level states are loaded by their own
// formats in tests/hosting.
TEST (SavedSessions, StatesSavedBy011GiveEveryValueAndRenderAs011Did)
{
    for (const char* name : { "all-moved", "hat-ping-pong" })
    {
        SCOPED_TRACE (name);
        ProcessorHarness h (saved::sampleRate, saved::blockSize);
        FixedTempoPlayHead playHead (saved::tempo);
        h.processor.setPlayHead (&playHead);

        const auto blob = saved::blob (name, ".ostrastate");
        ASSERT_GT (blob.getSize(), 0u);
        h.processor.setStateInformation (blob.getData(), (int) blob.getSize());

        const auto expected = saved::values (name);
        ASSERT_EQ (expected.size(), expectedParameters().size());

        for (const auto& [id, value] : expected)
        {
            ASSERT_NE (h.processor.apvts.getParameter (id), nullptr) << id;
            EXPECT_EQ (h.get (id), (float) value) << id;
        }

        h.processor.prepareToPlay (saved::sampleRate, saved::blockSize);
        auto buffer = fixedNoise (saved::numFrames);
        h.process (buffer, saved::blockSize);
        h.processor.setPlayHead (nullptr);

        const auto recording = loadRecording (saved::recording (name));
        ASSERT_TRUE (recording.has_value());
        const auto departure = compareWithRecording (buffer, *recording);
        EXPECT_TRUE (departure.matches()) << describe (departure);
    }
}

// What the sessions above and the host-level ones guard between them: every parameter away from
// its default in at least one of them, so none can drift unseen.
TEST (SavedSessions, TogetherTheyMoveEveryParameter)
{
    std::set<juce::String> moved;

    for (const char* name : { "all-moved", "hat-ping-pong", "vst3-host", "lv2-host" })
        for (const auto& [id, value] : saved::values (name))
            for (const auto& parameter : expectedParameters())
                if (parameter.id == id && (float) value != parameter.defaultValue)
                    moved.insert (id);

    for (const auto& parameter : expectedParameters())
        EXPECT_EQ (moved.count (parameter.id), 1u) << parameter.id << " keeps its default in every saved session";
}
} // namespace ostra::test
