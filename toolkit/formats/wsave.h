// Whole files in and out, opened so that nothing blocks.
//
// Reading: a file is opened without blocking and must be a regular file on
// the open descriptor, so a FIFO, a device or a socket given as input is
// refused at once instead of waiting for a writer.
//
// Writing never leaves a half-written target: the bytes go to a temporary
// file beside the target, every write and the close are checked, and only
// then is the temporary file renamed over the target.  A symbolic link is
// written through, to the file it names (created when missing): the target
// is found once, by opening the name as the system follows links (its
// protections for links in shared directories apply), and the rename goes
// to that path even when the link changes meanwhile.  A
// character device (/dev/null) is written in place; a FIFO, a socket, a
// block device or a directory is refused.  Temporary files an interrupted
// save left beside the target are removed at its next save.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens a file for reading: the descriptor (blocking, close-on-exec), or -1
// with errno set and the reason in words in *why ("is a FIFO", ...).
int zep_open_input(const char* name, const char** why = nullptr);
// The same as a stream for reading ("rb" or "r"); null with errno set.
FILE* zep_fopen_input(const char* name, const char* mode = "rb");
// A stream written in place, piece by piece (a recording): a regular file,
// created or emptied, or a character device; a FIFO, a socket, a block
// device or a directory is refused.  Null with errno set.
FILE* zep_fopen_output(const char* name);
// A whole file's bytes in one malloc'd allocation of size + spare bytes,
// not cleared before the read; the spare bytes are 0.  release() hands the
// allocation over (free it with free).
struct zep_file_bytes {
    uint8_t* data = nullptr;
    size_t size = 0;
    zep_file_bytes() = default;
    zep_file_bytes(const zep_file_bytes&) = delete;
    zep_file_bytes& operator=(const zep_file_bytes&) = delete;
    ~zep_file_bytes();
    uint8_t* release();
};
// Reads a whole regular file of at most limit bytes into bytes with one
// read.  1, or 0 with bytes empty and the reason in *why.
int zep_readfile_bytes(const char* name, zep_file_bytes& bytes, size_t limit, size_t spare = 0,
                       const char** why = nullptr);
// Reads a whole regular file of at most limit bytes into data with one read.
// 1, or 0 with data empty and the reason in *why.
int zep_readfile(const char* name, std::vector<uint8_t>& data, size_t limit, const char** why = nullptr);

// 1 on success; 0 on any failure, with the target as it was before.
int zep_savefile(const char* name, const uint8_t* data, size_t size);
// Why the last save of this thread failed, in words ("is a FIFO", "No space
// left on device", ...); "" after a success.
const char* zep_savefile_reason();

// The same in two steps, for callers that must do something between the
// new file being complete and it replacing the old one (a backup copy).
// prepare writes the temporary file and returns 1 with its name in tmp;
// commit renames it over the target; abort removes it.
int zep_savefile_prepare(const char* name, const uint8_t* data, size_t size, char* tmp, size_t tmpsize);
int zep_savefile_commit(const char* tmp, const char* name);
void zep_savefile_abort(const char* tmp);

// The name a temporary file of a save of target gets: target (cut short
// when needed, so the name stays within the longest a directory holds) +
// ".tmp-" and six letters or digits.  True when leaf (a name without its directory) is
// one for the target named base (also without its directory).
bool zep_savefile_is_temporary(const char* base, const char* leaf);

// Fault injection for tests: when not 0, the n-th write call fails (once).
// While it is armed, writes go in pieces of ZEP_SAVE_CHUNK bytes so that a
// later piece can be the one that fails; otherwise a file is written with
// one call.
extern int zep_savefile_fail_write;
constexpr size_t ZEP_SAVE_CHUNK = 65536;

// Many saves into one directory, each as safe as one save, with what a
// save costs beyond its writing paid once for them all: the directory is
// opened once and the names are resolved from it; leftovers that
// interrupted saves of the batch's targets left are removed once, at the
// start; each output goes to a new file with no name where the file system
// has such files (else to a fresh temporary name); the outputs written so
// far take their names together, every ZEP_BATCH_SYNC_FILES files and at
// the end, each once it is on the disk: with one writer they are synced
// then, one after another; with several, each writer syncs its output as
// soon as it is written (syncs from several threads at once share the file
// system's journal commits: 10,000 small files on ext4 in 2.8 s against
// 7.2 s, where one writer syncing alone would wait for each).  After a crash each
// target is absent, the old file, or the complete new one.  A target that
// is a link or no regular file is saved on its own, as zep_savefile does.
struct zep_save_batch;
constexpr size_t ZEP_BATCH_SYNC_FILES = 64;
// Starts a batch into dir for the targets named (leaves, no directory
// part), written by writers threads at once.  Null with the reason in why
// when dir cannot be opened.
zep_save_batch* zep_batch_begin(const char* dir, const std::vector<std::string>& leaves, std::string& why,
                                int writers = 1);
// Writes one output; any thread may call it while others do.  1, or 0
// with the reason in zep_savefile_reason() (of the calling thread).
int zep_batch_save(zep_save_batch* batch, const char* leaf, const uint8_t* data, size_t size);
// A target that could not be given its new file, and why.
struct zep_batch_failure {
    std::string leaf, why;
};
// Syncs and names what is still waiting, and ends the batch: the targets
// that failed at that step (their old files are as they were).
std::vector<zep_batch_failure> zep_batch_end(zep_save_batch* batch);
