#pragma once

// The LFO bank's former name, kept only until tools/ostra/PlotData.cpp says LfoBank; then this
// header goes.
#include "LfoBank.h"

namespace ostra
{
using MotionLfo = LfoBank;
} // namespace ostra
