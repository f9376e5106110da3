#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::test
{
/** The colormap of the X window behind a peer (0 when there is none). */
unsigned long colormapOfWindow (juce::ComponentPeer& peer);

/** Whether the X server still holds the colormap. */
bool colormapExists (unsigned long colormap);
} // namespace ostra::test
