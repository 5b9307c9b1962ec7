// The file selector: a modal 165x165 panel listing the drives, the
// subdirectories and the files of the current directory that match a mask.
// The user scrolls, changes drive and directory, switches the mask, types a
// name or drags the panel; the chosen name is returned.  Drive and
// directory changes stay in force after it returns.
#pragma once
#include <cstdint>
#include <string>

#include "toolkit/wtext.h"
#include "toolkit/zep5.h"

// Font of all the selector's text (the editor loads it at start-up; null
// selects the built-in set).
extern wfont filefont;

// One listing entry.  kind: -1 a drive, otherwise the search attribute byte
// (0x10 a directory).
struct wfile_entry {
    wfile_entry* previous;
    char* name;     // full name; for a drive its label
    uint32_t size;  // bytes; 0 for drives and directories
    int16_t kind;
    wfile_entry* next;
    char* path;     // a drive's root; null for the others
};
constexpr int16_t WFILE_KIND_DRIVE = -1;
constexpr int16_t WFILE_KIND_DIR = 0x10;
constexpr int16_t WFILE_ROWS = 15;

// What the chosen file is for: a typed name finds its file differently.
enum wfile_purpose { WFILE_LOAD, WFILE_SAVE };

// Runs the dialog.  ext: exactly 3 characters (blanks allowed, "c  ");
// (x, y): the panel's top-left; screen: a copy of the whole screen to
// restore, or null (then the panel cannot be moved).  Returns the chosen
// name relative to the directory current on return, allocated with malloc
// (the caller frees it), or null when cancelled or when ext is not 3
// characters long (then nothing is drawn).  A typed name goes through
// wfile_typedname.
char* wfilesel(const char* ext, const char* title, int16_t x, int16_t y, block screen, wfile_purpose purpose);

// The file a typed name stands for.  A file (or directory) of exactly that
// name is the one; so is a name with an extension of its own.  Otherwise
// the dialog's extension (ext, 3 characters; blanks and wildcards mean
// none) is added, in upper case when the letters typed are all upper case
// and else in lower case; for loading, a file whose name differs from that
// only in letter case is the one (the first in byte order when several do).
std::string wfile_typedname(const std::string& typed, const char* ext, wfile_purpose purpose);

// Reads a name with the keyboard at (x, y) in the font, on the background
// colour, up to limit characters, into buf (limit + 1 bytes).  Characters
// that would pass the right edge of the clip rectangle are refused.  0 for
// Enter, -1 for Escape.
int16_t weditstring(int16_t x, int16_t y, uint8_t background, wfont font, int16_t limit, char* buf);

// The listing, exposed for inspection: builds it for the mask in the
// current directory (drives, then directories, then matching files, each
// group in byte order of the names) and releases it.
void buildlist(const char* mask);
void freelist();

// The selector's state, for tests that watch a running dialog.
struct wfile_view {
    const wfile_entry* head;    // the sentinel; entries follow
    const wfile_entry* curpos;  // entry in the top row
    int32_t num_in_list;        // entries + 1 (the sentinel)
    int32_t curnum;             // position of the top row's entry, from 1
    int16_t oldselect;          // highlighted row 0-14, -1 none
    int16_t oldslide;           // thumb offset in pixels
    int16_t slidesize;          // thumb length in pixels
    int16_t panelx, panely;     // the panel's top-left
    const char* mask;           // current mask
};
wfile_view wfile_inspect();
