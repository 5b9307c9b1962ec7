// Whole-file writing that never leaves a half-written target: the bytes go
// to a temporary file beside the target, every write and the close are
// checked, and only then is the temporary file renamed over the target.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 on success; 0 on any failure, with the target as it was before.
int zep_savefile(const char* name, const uint8_t* data, size_t size);

// Fault injection for tests: when not 0, the n-th write call fails (once).
extern int zep_savefile_fail_write;
constexpr size_t ZEP_SAVE_CHUNK = 65536;
