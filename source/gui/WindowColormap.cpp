// JUCE's X11 declarations (its window system, Xlib's types) for this file alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowColormap.h"

namespace ostra
{
WindowColormap::~WindowColormap() { release(); }

void WindowColormap::noteWindowOf (juce::Component& editor)
{
    auto* current = editor.getPeer();

    if (current == peer)
        return;

    release();
    peer = current;

#if JUCE_LINUX || JUCE_BSD
    if (peer == nullptr)
        return;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};

    // Only a colormap of JUCE's own making: never the screen's.
    if (display != nullptr
        && juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) != 0
        && attributes.colormap != DefaultColormapOfScreen (attributes.screen))
        colormap = attributes.colormap;
#endif
}

void WindowColormap::release()
{
#if JUCE_LINUX || JUCE_BSD
    if (colormap != 0)
    {
        if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xFreeColormap (display, colormap);
        }
    }
#endif
    colormap = 0;
}
} // namespace ostra
