#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
/** JUCE 7.0.5 makes an X colormap for every window it creates and never frees it, so an editor
    opened and closed in a host left one more in the X server each time. The editor tells this
    which window it is drawn in; the colormap of that window is freed when the editor goes (its
    window is gone by then, or about to be) or moves to another window. Does nothing but on Linux. */
class WindowColormap
{
public:
    WindowColormap() = default;
    ~WindowColormap();

    /** Called while the editor paints: notes the colormap of the window it is in, once a window. */
    void noteWindowOf (juce::Component& editor);

private:
    void release();

    juce::ComponentPeer* peer = nullptr;
    unsigned long colormap = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowColormap)
};
} // namespace ostra
