// The one place where the program waits and lets the host deliver events.
#pragma once
#include <cstdint>
#include "host/host.h"

// Attaches the backend and opens the display; 1 ok, 0 failed (why set).
int zep_host_start(const host_backend* backend, const char** why);
void zep_host_stop();
const host_backend* zep_host();

// Delivers pending events.  wait: when nothing was pending, sleep until the
// next event or frame tick (presenting a changed frame at the tick).
// input = 0 for waits that are not input polls (delay, retrace).
//
// An input poll that waits (wait and input) sleeps longer when the program
// is only waiting for input: nothing changed on screen since the last
// present, and no timed wait (delay, retrace) or zep_keep_time in the last
// two frame ticks.  It then sleeps until the next event, the earliest
// zep_wake_at time, or at most a second (so a termination signal is seen).
void zep_pump(bool wait, bool input);
// An input poll: zep_pump(true, true).
void zep_poll();
// An input poll that waits at most until the next frame tick, however idle
// the program is: a second poll of one pass that must not sleep past the
// wake-up the first poll woke for.
void zep_poll_tick();
// The program has timed work that counts input polls (a blinking text
// cursor): input polls in the next two frame ticks wait at most a tick.
void zep_keep_time();
// Timed work due at host time us (the autosave): input polls that would
// sleep until input wake by then.  The earliest request holds until it is
// reached.
void zep_wake_at(uint64_t us);
// How many times the pump has slept and woken with a host attached: for
// tests and diagnostics (ZEP_WAKEUPS=1 in the environment prints the count
// and the rate on exit).
uint64_t zep_wakeups();
// Waits until the next frame tick, presenting a changed frame.
void zep_wait_tick(bool input);
// Blocks for ms milliseconds of host time, delivering events meanwhile.
void zep_sleep_ms(uint32_t ms, bool input);
// Presents now if anything visible changed.
void zep_present_if_changed();
uint64_t zep_now_us();

// Set when the user asked to close the window.
extern volatile int zep_quit_requested;

// The program says when its quit question is showing: a close request then
// is the user insisting, and takes the emergency exit.
void zep_set_quit_asking(bool asking);

// Emergency exit: a termination signal, or a close request while the quit
// question shows or while the last close request is still unanswered
// (zep_quit_requested set), makes the next pump call run this hook (in the
// normal flow of the program, not in the signal handler).  The program sets
// it to keep its work and leave.  Close requests that arrive within a tenth
// of a second of each other are one close: a window system may send several
// for it.
extern void (*zep_emergency_hook)(int reason);
constexpr int ZEP_EMERGENCY_SIGNAL = 1;
constexpr int ZEP_EMERGENCY_CLOSE = 2;
// The display is gone: the hook runs at once, from the host's error path,
// and must end the process itself without drawing.
constexpr int ZEP_EMERGENCY_DISPLAY = 3;
// An allocation failed (the editor's own reason; the pump never raises it).
constexpr int ZEP_EMERGENCY_MEMORY = 4;
// Installs handlers for SIGTERM, SIGINT and SIGHUP that request the hook.
void zep_catch_termination();
// True once a termination signal came (safe to ask at any time).
bool zep_termination_requested();

// Unsaved work asked for from outside the program's flow (the host's keep
// handler: a page about to be hidden or unloaded).  The program sets it:
// write 1 keeps the work now (no drawing, no waiting), 0 only asks; both
// return 1 while there is work not yet saved.
extern int (*zep_keep_hook)(int write);
// The work in hand written out for the host (its export handler): the set
// as a sprite file at set, the sequence at seq; 0 when both were written.
// The program sets it; no drawing, no waiting.
extern int (*zep_export_hook)(const char* set, const char* seq);

// What the host said last about keeping the program's files (HOST_EV_STORE):
// 1 once after it could not keep them, 2 once after it keeps them again, 0
// when there is nothing new.
int zep_store_news();

// Pauses the user may cut short (the start-up report, the title): from
// zep_skippable(true) to zep_skippable(false), a key or a button press ends
// every delay and retrace wait at once.  The key is taken; the buttons of
// the press reach the program only after they have been released.  With no
// input the waits run as long as ever.
void zep_skippable(bool on);

// Wheel steps turned since the last take, positive away from the user.
int zep_wheel_take();
// Counts the input events delivered so far: a cheap way to tell that
// nothing can have changed since a given moment.
uint64_t zep_input_count();
// True once after the host cancelled the stroke just released, while no
// input has come since.
bool zep_stroke_cancelled();

// Key queue fed by the pump.
bool zep_key_waiting();
int zep_key_take();  // -1 when empty
void zep_key_push(int code);
// Puts a key back at the front of the queue, to be taken next.
void zep_key_unget(int code);
// How many keys have been typed so far; drops the keys still waiting that
// were typed after the first n.
uint64_t zep_keys_typed();
void zep_keys_drop_since(uint64_t n);

constexpr int ZEP_TICKS_PER_SECOND = 70;
