/*
 * Frames enter a ring through juce::AbstractFifo, which hands out at most two contiguous spans.
 * Levels and positions are relaxed atomic stores per band, so a reader may see bands from
 * different blocks.
 */
#include "LiveFeed.h"

namespace ostra
{
void LiveFeed::setSampleRate (double sampleRate) noexcept
{
    rate.store (sampleRate);
}

void LiveFeed::pushFrames (const float* left, const float* right, int numFrames) noexcept
{
    int start1, size1, start2, size2;
    // With fewer free slots than numFrames, size1 + size2 falls short and the block's tail is
    // dropped.
    fifo.prepareToWrite (numFrames, start1, size1, start2, size2);

    for (int i = 0; i < size1; ++i)
        frames[(size_t) (start1 + i)] = { left[i], right[i] };

    for (int i = 0; i < size2; ++i)
        frames[(size_t) (start2 + i)] = { left[size1 + i], right[size1 + i] };

    fifo.finishedWrite (size1 + size2);
}

void LiveFeed::publishLevels (const std::array<double, (size_t) numBands>& energy, int numSamples) noexcept
{
    // An empty block divides by 1, not 0, so zero energy gives level 0.
    const auto count = (double) std::max (numSamples, 1);

    for (size_t b = 0; b < levels.size(); ++b)
        levels[b].store ((float) std::sqrt (energy[b] / count), std::memory_order_relaxed);
}

void LiveFeed::publishPositions (const std::array<float, (size_t) numBands>& newPositions) noexcept
{
    for (size_t b = 0; b < positions.size(); ++b)
        positions[b].store (newPositions[b], std::memory_order_relaxed);
}

void LiveFeed::discardFrames() noexcept
{
    // Through the reader's side of the queue, so that the writer may carry on meanwhile.
    int start1, size1, start2, size2;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    fifo.finishedRead (size1 + size2);
}
} // namespace ostra
