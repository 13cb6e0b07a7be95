// The Escape key of the whole desktop: down now, or pressed since the previous test,
// whichever application has the keyboard focus. On X11 it watches the raw key presses of
// the display (XInput 2) and its keyboard state while the object lives; elsewhere it
// reports nothing, and the program's own windows report their key presses themselves.
#pragma once

#include <chrono>

namespace kalmio {

class DesktopEscapeKey {
public:
    DesktopEscapeKey();
    ~DesktopEscapeKey();
    DesktopEscapeKey(const DesktopEscapeKey&) = delete;
    DesktopEscapeKey& operator=(const DesktopEscapeKey&) = delete;

    // True when the desktop's keyboard can be watched.
    bool Available() const { return display_ != nullptr; }
    // True when Escape is down now or has been pressed since the previous call.
    bool Pressed();

private:
    void* display_ = nullptr;
    int xiOpcode_ = -1;
    unsigned escapeKeycode_ = 0;
    std::chrono::steady_clock::time_point lastKeymap_{};
};

}  // namespace kalmio
