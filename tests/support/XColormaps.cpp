// JUCE's X11 declarations (its window system, Xlib's types) for this file alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XColormaps.h"

namespace ostra::test
{
namespace
{
    int lastError = 0;

    int recordError (::Display*, XErrorEvent* event)
    {
        lastError = event->error_code;
        return 0;
    }
} // namespace

unsigned long colormapOfWindow (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};

    if (display == nullptr || juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer.getNativeHandle(), &attributes) == 0)
        return 0;

    return attributes.colormap;
}

bool colormapExists (unsigned long colormap)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();

    // Installing a colormap the server no longer has is a BadColor error.
    x->xSync (display, False);
    lastError = 0;
    const auto previous = x->xSetErrorHandler (recordError);
    x->xInstallColormap (display, colormap);
    x->xSync (display, False);
    x->xSetErrorHandler (previous);
    return lastError != BadColor;
}
} // namespace ostra::test
