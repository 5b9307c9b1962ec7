// Machine services: speaker, delays, keyboard, memory, command interpreter.
#pragma once
#include <cstdint>

void sound(uint32_t hz);
void nosound();
void delay(uint32_t ms);
int kbhit();
int getch();
// The program starts (true) or stops (false) reading typed text: the host
// may show an on-screen keyboard meanwhile.  Calls nest.
void zep_text_wanted(bool on);
// Text is wanted while one of these lives.
struct zep_text_scope {
    zep_text_scope() { zep_text_wanted(true); }
    ~zep_text_scope() { zep_text_wanted(false); }
    zep_text_scope(const zep_text_scope&) = delete;
    zep_text_scope& operator=(const zep_text_scope&) = delete;
};
// The line of help the host shows outside the frame (see host.h); the host
// hears of it only when it differs from the last one.
void zep_status_text(const char* text);
uint16_t lock_region(const void* address, uint32_t length);
uint32_t getmemfree();
// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) on the
// terminal the program was started from and waits: its exit status (128 +
// the signal when one ended it), or -1 with errno set to why it could not
// start.  A termination signal ends the wait (-1, errno EINTR) and asks the
// interpreter to end too.
int spawnlp_shell();
// Why no command interpreter can be started on this system (a browser
// page has no processes), or nullptr when one can.
const char* shell_unavailable();
// Prints in text mode: to standard output and the host's text console.
void zep_textprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text mode 3, the message, exit status 1.
[[noreturn]] void zep_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
