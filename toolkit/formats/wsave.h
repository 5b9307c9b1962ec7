// Whole-file writing that never leaves a half-written target: the bytes go
// to a temporary file beside the target, every write and the close are
// checked, and only then is the temporary file renamed over the target.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 on success; 0 on any failure, with the target as it was before.
int zep_savefile(const char* name, const uint8_t* data, size_t size);

// The same in two steps, for callers that must do something between the
// new file being complete and it replacing the old one (a backup copy).
// prepare writes the temporary file and returns 1 with its name in tmp;
// commit renames it over the target; abort removes it.
int zep_savefile_prepare(const char* name, const uint8_t* data, size_t size, char* tmp, size_t tmpsize);
int zep_savefile_commit(const char* tmp, const char* name);
void zep_savefile_abort(const char* tmp);

// Fault injection for tests: when not 0, the n-th write call fails (once).
extern int zep_savefile_fail_write;
constexpr size_t ZEP_SAVE_CHUNK = 65536;
