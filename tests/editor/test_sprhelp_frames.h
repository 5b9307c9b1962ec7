// A headless host that keeps the frame on show each time a mouse button
// goes down or a key is pressed: what the user saw when acting.  Used by
// the help and sequencer tests to look at screens inside modal loops.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/host.h"
#include "toolkit/device/pump.h"
#include "toolkit/wscreen.h"

namespace shown_frames {

using frame = std::vector<uint8_t>;

inline std::vector<frame> seen;
inline int held = 0;
inline host_backend backend;

inline int wait(host_event* ev, uint64_t deadline, int input) {
    const int r = host_headless_backend()->wait_event(ev, deadline, input);
    if (r && ((ev->type == HOST_EV_MOUSE && ev->buttons && !held) || ev->type == HOST_EV_KEY))
        seen.emplace_back(zep_screen, zep_screen + 64000);
    if (r && ev->type == HOST_EV_MOUSE) held = ev->buttons;
    return r;
}

// Replaces the running host with the keeping one, reading the script.
inline bool start(const std::string& script) {
    seen.clear();
    held = 0;
    zep_host_stop();
    headless_set_script(script);
    backend = *host_headless_backend();
    backend.wait_event = wait;
    const char* why = nullptr;
    return zep_host_start(&backend, &why) == 1;
}

}  // namespace shown_frames
