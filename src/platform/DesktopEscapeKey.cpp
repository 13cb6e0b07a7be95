/*
 * Watches the desktop's Escape key through its own X connection, which is opened from DISPLAY in
 * the constructor and closed in the destructor; without X11 support Pressed always returns false.
 * Pressed drains the queued events and counts any raw Escape press from XInput 2; if none was
 * seen, it reads the keyboard state, at most every 50 ms, to catch a key held down. The display is
 * kept untyped and cast back by D.
 */
#include "platform/DesktopEscapeKey.h"

#include <cstdlib>

#ifdef KALMIO_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#ifdef KALMIO_HAVE_XI
#include <X11/extensions/XInput2.h>
#endif
#endif

namespace kalmio {

#ifdef KALMIO_HAVE_X11

namespace {
Display* D(void* p) { return static_cast<Display*>(p); }
}  // namespace

DesktopEscapeKey::DesktopEscapeKey()
{
    const char* name = std::getenv("DISPLAY");
    // Without DISPLAY, or when the display does not open, display_ stays null and Available
    // reports false.
    if (!name || !*name) return;
    Display* d = XOpenDisplay(name);
    if (!d) return;
    display_ = d;
    // A keycode of 0 means no key carries Escape; Pressed then returns false at once.
    escapeKeycode_ = XKeysymToKeycode(d, XK_Escape);
#ifdef KALMIO_HAVE_XI
    // Version 2.0 is the XInput version asked for; xiOpcode_ identifies this extension's events in
    // Pressed.
    int event = 0, error = 0, major = 2, minor = 0;
    if (XQueryExtension(d, "XInputExtension", &xiOpcode_, &event, &error) &&
        XIQueryVersion(d, &major, &minor) == Success) {
        // Raw key presses reach this client whichever window has the focus, so a press
        // between two tests is not missed.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISetMask(bits, XI_RawKeyPress);
        XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    } else {
        // An opcode of -1 matches no event, so only the keyboard state is read.
        xiOpcode_ = -1;
    }
#endif
    // Sends the event selection to the server now rather than at the first Pressed call.
    XFlush(d);
}

DesktopEscapeKey::~DesktopEscapeKey()
{
    if (display_) XCloseDisplay(D(display_));
}

bool DesktopEscapeKey::Pressed()
{
    if (!display_ || escapeKeycode_ == 0) return false;
    Display* d = D(display_);
    bool pressed = false;
    // Every pending event is taken, so the queue does not grow between calls, and a press anywhere
    // in it counts.
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
#ifdef KALMIO_HAVE_XI
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type == GenericEvent && cookie->extension == xiOpcode_ &&
            XGetEventData(d, cookie)) {
            if (cookie->evtype == XI_RawKeyPress &&
                static_cast<const XIRawEvent*>(cookie->data)->detail ==
                    static_cast<int>(escapeKeycode_))
                pressed = true;
            XFreeEventData(d, cookie);
        }
#endif
    }
    // The key held down: the keyboard state is a round trip to the display, so it is
    // asked at most every 50 ms.
    const auto now = std::chrono::steady_clock::now();
    if (!pressed && now - lastKeymap_ >= std::chrono::milliseconds(50)) {
        lastKeymap_ = now;
        char keys[32] = {};
        XQueryKeymap(d, keys);
        // The keymap holds one bit per keycode; keycode 9, for example, is bit 1 of byte 1.
        if (keys[escapeKeycode_ / 8] & (1 << (escapeKeycode_ % 8))) pressed = true;
    }
    return pressed;
}

#else

DesktopEscapeKey::DesktopEscapeKey() = default;
DesktopEscapeKey::~DesktopEscapeKey() = default;
bool DesktopEscapeKey::Pressed()
{
    return false;
}

#endif

}  // namespace kalmio
