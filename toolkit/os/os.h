// The seam between the program and the operating system: files,
// directories, the program's own places and processes.  Everything above
// calls these; only the implementations (os_posix.cpp, os_windows.cpp)
// include the system's headers.
//
// Names are UTF-8 throughout; the Windows implementation turns them into
// wide strings at its calls and takes '\' as well as '/' between parts.
// Descriptors are the C library's (an int, usable with os_read, os_write,
// os_fdopen).  A call that fails sets errno.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The characters that separate the parts of a path.
#ifdef _WIN32
constexpr const char* OS_SEPARATORS = "/\\";
#else
constexpr const char* OS_SEPARATORS = "/";
#endif

// Error numbers some C libraries (Windows') lack, as their nearest kin, so
// that code above may name them everywhere.
#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif
#ifndef EROFS
#define EROFS EACCES
#endif

// ---------------------------------------------------------------- what a name is

enum os_kind : int32_t {
    OS_MISSING = 0,
    OS_REGULAR,
    OS_DIRECTORY,
    OS_FIFO,
    OS_SOCKET,
    OS_CHARDEV,
    OS_BLOCKDEV,
    OS_LINK,  // only from os_stat with follow = false
    OS_OTHER,
};

struct os_info {
    os_kind kind = OS_MISSING;
    uint64_t size = 0;
    uint32_t mode = 0;            // permission bits (07777)
    bool mine = false;            // owned by the user running the program
    uint64_t dev = 0, ino = 0;    // the file's identity: equal pairs, the same file
    int64_t mtime_ns = 0;         // last modification, in nanoseconds
};

// Facts about the file name leads to (follow = false: about a link itself).
// 0, or -1 with errno set (kind stays OS_MISSING).
int os_stat(const char* name, os_info* info, bool follow = true);
// The same for an open descriptor.
int os_fstat(int fd, os_info* info);
// Words for a file that is not a regular file ("is a FIFO", ...).
const char* os_kind_refused(os_kind kind);
// True when both names lead to the same existing file.
bool os_same_file(const char* a, const char* b);
// True when the file can be read by this user.
bool os_readable(const char* name);
// True when the directory can be read and entered by this user.
bool os_enterable(const char* dir);
// The name a symbolic link leads to, link by link (up to 40), so that a
// write through a link to a missing file creates that file; a name that is
// no link comes back as it is.
std::string os_link_target(const char* name);
// The file a write to name is to replace, found once by the system itself:
// name is opened as an open follows links (with the system's protections
// for links in shared directories), and the path of what was opened is the
// answer.  A link to a missing file is followed by creating that file
// empty (*created set); a missing name that is no link comes back as it
// is.  Where the system cannot name an open file, the links are followed
// as os_link_target does.
std::string os_resolve_target(const char* name, bool* created);

// ---------------------------------------------------------------- reading and writing

// Opens a file for reading without waiting (a FIFO with no writer does not
// block) and judges what was opened on the descriptor: only a regular file
// is kept.  The descriptor (blocking again, not inherited by programs the
// program starts), or -1 with errno set and the reason in words in *why
// ("is a FIFO", "is a directory", ...).
int os_open_input(const char* name, const char** why = nullptr);
// Opens an existing character device (/dev/null) for writing in place,
// without waiting; anything else is refused with its reason in *why.
int os_open_device(const char* name, const char** why);
// A stream written in place, piece by piece: a regular file, created or
// emptied, or a character device; a FIFO, a socket, a block device or a
// directory is refused (errno EINVAL).  Null with errno set.
FILE* os_fopen_output(const char* name);
// The stream over a descriptor; on failure the descriptor is closed.
FILE* os_fdopen(int fd, const char* mode);
// Reads size bytes (fewer only at the end of the file): the count, or -1.
long long os_read(int fd, void* p, size_t size);
// One write of at most size bytes (interrupted calls are retried): the
// count written, or -1.
long long os_write(int fd, const void* p, size_t size);
// Puts what was written on the disk: 0, or -1.
int os_sync(int fd);
// 0, or -1 when the close reported an error (a late write failure).
int os_close(int fd);

// ---------------------------------------------------------------- the safe write's steps

// The permissions a new file gets (0666 less the process's mask).
uint32_t os_new_file_mode();
// The longest name a directory entry may have, in bytes.
constexpr size_t OS_LONGEST_NAME = 255;
// What a temporary name of a write of base (a name without its directory)
// starts with: base, or as much of it as leaves room for ".tmp-" and six
// characters within OS_LONGEST_NAME, cut where a UTF-8 character starts.
std::string os_temp_stem(const char* base);
// True when leaf (a name without its directory) is one of the temporary
// names a write of the file named base (also without its directory) uses:
// os_temp_stem(base) + ".tmp-" and six letters or digits.
bool os_is_temporary(const char* base, const char* leaf);
// Creates a new file of its own: the last six characters of name (XXXXXX)
// are replaced with letters or digits that make a name nothing has; the
// file gets permissions mode.  The descriptor, or -1.
int os_create_temp(std::string& name, uint32_t mode);
// Renames from over to in one step: readers see the old file or the new,
// never neither.  0, or -1.
int os_replace(const char* from, const char* to);
// Removes a file (not a directory).  0, or -1.
int os_remove(const char* name);
// Makes one directory.  0, or -1 (EEXIST when something is there).
int os_make_dir(const char* name, uint32_t mode = 0777);

// ---------------------------------------------------------------- many writes into one directory

// A directory opened once for many writes into it: every name below is a
// leaf (no directory part) resolved from it.  The handle, or -1.
int os_dir_open(const char* dir);
void os_dir_close(int dir);
// Facts about leaf in dir, a link itself rather than what it leads to.
int os_dir_stat(int dir, const char* leaf, os_info* info);
// A new file in dir with permissions mode, for one write: with unnamed, a
// file with no name yet (os_dir_name gives it one), where the file system
// has such files (-1 with errno EOPNOTSUPP or the like where not); else
// under a fresh temporary name of base (see os_is_temporary), put in tmp.
// The descriptor, or -1.
int os_dir_create(int dir, const char* base, uint32_t mode, bool unnamed, std::string& tmp);
// Gives the unnamed file open on fd the name leaf in dir; EEXIST when
// something has that name.  0, or -1.
int os_dir_name(int dir, int fd, const char* leaf);
// A fresh temporary name of base in dir for the unnamed file on fd, put in
// tmp.  0, or -1.
int os_dir_name_temp(int dir, int fd, const char* base, std::string& tmp);
// Renames from over to within dir in one step.  0, or -1.
int os_dir_replace(int dir, const char* from, const char* to);
// Removes leaf (not a directory) from dir.  0, or -1.
int os_dir_remove(int dir, const char* leaf);

// ---------------------------------------------------------------- directories and places

// Every name in a directory, in the system's order, "." and ".." included
// where the system lists them.  0, or -1 when it cannot be read.
int os_list_dir(const char* dir, std::vector<std::string>& names);
// The current directory ("" when it cannot be told), and changing it (0, or -1).
std::string os_getcwd();
int os_chdir(const char* dir);
// The folder holding the running program, "" when it cannot be told.
std::string os_exe_dir();
// The file system's roots the user may choose among, in order: the root
// (or the drive letters), the home directory, then (with volumes) the
// mounted volumes.
struct os_root {
    std::string label;  // short text for a button
    std::string path;   // absolute path
};
std::vector<os_root> os_roots(bool volumes = true);
// The editor's per-user state directory (not made here): on POSIX
// $XDG_STATE_HOME/zepsprite or ~/.local/state/zepsprite, on Windows
// %LOCALAPPDATA%\zepsprite, or the program's own folder when a file named
// "portable" lies there.  "" with the reason in why when there is none.
std::string os_state_dir(std::string& why);

// ---------------------------------------------------------------- a private directory

// A private directory holds files only its user may touch: made (with its
// missing parents, mode 0700) when create, it must be a directory of the
// user's own, reached through no link, that no one else may write.  ""
// when it is one, else why not.
std::string os_private_dir(const std::string& dir, bool create);
// Writes a whole file into the private directory: under a fresh name that
// nothing can have been planted at, then renamed over name (replacing a
// link there, never following it).  Leftovers of earlier cut-short writes
// of name go first.  "" on success, else why.
std::string os_private_write(const std::string& dir, const char* name, const void* data, size_t size);
// Reads a regular file of the user's own, not through a link, of at most
// limit bytes.  False (data empty) otherwise.
bool os_private_read(const std::string& dir, const char* name, std::string& data, size_t limit);
// Removes a file from the private directory.
void os_private_remove(const std::string& dir, const char* name);
// Holds the file name of the private directory (made when missing, never
// through a link; with create_new it must not exist yet) under an exclusive
// lock that lasts until os_private_unlock or the end of the process, a
// crash or kill included, and that programs the process starts do not
// inherit.  The lock is kept only while name still leads to the locked
// file.  The handle, or -1: errno EWOULDBLOCK when another process holds
// it, EEXIST when create_new found the name taken.
int os_private_lock(const std::string& dir, const char* name, bool create_new);
void os_private_unlock(int handle);
// A number unlikely to be given twice, in this process or in any other
// running at once (the process, the time and a count mixed).
uint64_t os_unique();
// What os_unique starts from: the process's number and a fine clock, mixed
// in no particular way (each system's part of the seam gives it).
uint64_t os_process_clock();

// ---------------------------------------------------------------- processes and the machine

// The program's arguments in UTF-8 (on Windows read again from the wide
// command line); the standard streams are set to carry bytes unchanged.
// Called first thing in main.
std::vector<std::string> os_program_start(int argc, char** argv);

// Runs the command interpreter (COMSPEC, else SHELL, else the system's) on
// the terminal the program was started from and waits: its exit status
// (128 + the signal when one ended it), or -1 with errno set to why it
// could not start.  When ending is given and says true after a
// termination request (SIGTERM, SIGINT, SIGHUP) reached the program, the
// wait ends at once: the interpreter and what it started are asked to end
// too, and the result is -1 with errno EINTR.
int os_run_shell(bool (*ending)() = nullptr);
// The number of processors online (at least 1).
int os_cores();
// Calls handler (from a signal context: set a flag, nothing more) when the
// user or the system asks the program to end: SIGTERM, SIGINT, SIGHUP, or
// a console's close.
void os_catch_termination(void (*handler)(int));
// Memory available now, in bytes (0 when it cannot be told).
uint64_t os_free_memory();
// Large memory for blocks and whole files asks for huge pages, so that
// filling it costs a page fault per 2 MB instead of per 4 KB.  A no-op for
// small sizes and where the system has none.
void os_prefer_huge_pages(void* p, size_t n);
