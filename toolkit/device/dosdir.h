// Drives, directories and directory search over the host's file system.
// A "drive" is a numbered root: 1 the file-system root, 2 the home
// directory, 3 and up mounted volumes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct zep_drive {
    std::string label;  // short text for a drive button
    std::string path;   // absolute path of the root
};
// Drives that exist now (vanished volumes are left out).
std::vector<zep_drive> dos_drives();
unsigned dos_getdrive();                 // 1-based index into dos_drives()
int dos_setdrive(unsigned drive);        // 0 on success
bool dos_drive_exists(unsigned drive);   // the drive probe

// Directory search.  attributes: the DOS bits that matter here.
constexpr uint8_t DOS_A_SUBDIR = 0x10;
struct dos_find_t {
    std::string name;  // full name
    uint8_t attrib;    // DOS_A_SUBDIR for directories
    uint32_t size;
    // search state
    std::vector<std::pair<std::string, uint8_t>> pending;
    std::vector<uint32_t> sizes;
    size_t next;
};
// Case-insensitive DOS mask match ('*' and '?').
bool dos_mask_match(const char* mask, const char* name);
// 0 when an entry was found.  mask may contain a directory part.
int dos_findfirst(const char* mask, uint8_t attributes, dos_find_t* f);
int dos_findnext(dos_find_t* f);
