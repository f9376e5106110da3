/*
 * Writes the audio thread's side of the feed: output frames are copied into the ring through the
 * fifo's write regions, and band levels and pan positions go into relaxed atomics for the reader
 * to poll.
 */
#include "LiveFeed.h"

namespace ostra
{
void LiveFeed::pushFrames (const float* left, const float* right, int numFrames) noexcept
{
    int start1, size1, start2, size2;
    // When the free space wraps, the fifo gives two regions; if their sizes add up to less than
    // numFrames, the remaining frames are dropped.
    analyserFifo.prepareToWrite (numFrames, start1, size1, start2, size2);

    for (int i = 0; i < size1; ++i)
        analyserFrames[(size_t) (start1 + i)] = { left[i], right[i] };

    for (int i = 0; i < size2; ++i)
        analyserFrames[(size_t) (start2 + i)] = { left[size1 + i], right[size1 + i] };

    analyserFifo.finishedWrite (size1 + size2);
}

void LiveFeed::publishLevels (const std::array<double, 4>& energy, int numSamples) noexcept
{
    // With zero samples, the energy is divided by one instead of zero.
    const auto count = (double) std::max (numSamples, 1);

    for (size_t b = 0; b < 4; ++b)
        bandLevels[b].store ((float) std::sqrt (energy[b] / count), std::memory_order_relaxed);
}

void LiveFeed::publishPositions (const std::array<float, 4>& positions) noexcept
{
    for (size_t b = 0; b < 4; ++b)
        bandPanPositions[b].store (positions[b], std::memory_order_relaxed);
}
} // namespace ostra
