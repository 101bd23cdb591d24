#pragma once
// The browser back end: the page's canvas (the reference screen letterboxed
// into it, at the device's pixel ratio), taps from fingers and the mouse,
// Escape and the browser's back (a phone's back gesture) as the back key, the
// page hidden as the app paused, settings in the browser's storage for the
// site (in memory where it has none), sound through Web Audio, typing through
// a hidden input that brings up a phone's keyboard, and web requests,
// message connections, the network probe, the device id and sharing through
// the browser's own (WebHttp, WebSocketClient, WebReachability, WebDeviceId,
// WebShare). The browser owns the loop: run() hands it one pass of the main
// loop per frame. For tests the page can say where a named object is drawn
// (window.ludo.locate) and speed the game's clock up or hold it
// (window.ludo.pace, ?pace=).
#include <memory>

#include "core/Log.h"
#include "platform/Backend.h"

namespace rt::web {

class WebBackend : public Backend {
public:
    // Where the back end reports (a picture that cannot be read); the browser's console.
    virtual Log& log() = 0;
};

// Takes the page's canvas; null (with the reason logged) when there is none.
std::unique_ptr<WebBackend> createBackend();

// Runs `rt` one pass of the main loop per browser frame, from now on, and
// does not return to the caller: the page lives on in its frames. Both must
// therefore outlive main() (the browser keeps calling after it is gone).
[[noreturn]] void run(Runtime& rt, WebBackend& backend);

}  // namespace rt::web
