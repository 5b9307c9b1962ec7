// The data library: one file packing many files under scrambled names.
// While a library is set, every toolkit loader reads its file from it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "toolkit/formats/wsave.h"

struct lib_node {
    char name[13];
    uint32_t pos;   // data offset from the start of the library file
    uint32_t size;
    lib_node* next;
};

extern char* zeplibrary;        // null = no library set
extern char password[16];
extern char zeplibtemp[16];
extern int32_t fseed, origseed;
extern lib_node* filenode;      // head node, members follow
extern FILE* libf;
extern uint32_t lfpos, lsize;
extern int16_t lresult;

// Generator constants shared with the library builder.
constexpr int32_t ZEPRAND_MULTIPLIER = 16807;
constexpr int32_t ZEPRAND_ADDEND = 12345;
constexpr int32_t ZEPRAND_MODULUS = 2147483647;
constexpr double ZEPRAND_DIVISOR = 2147483647.0;
constexpr double ZEPRAND_SCALE = 65536.0;
constexpr int LIB_HEADER_SIZE = 21;
constexpr int LIB_ENTRY_HEAD = 19;

// The library's fatal paths (a library file that has gone, a member that is
// not in it, a wrong password) end the program through this handler, given
// the message.  The editor installs one that shows the message in text mode
// and stops the host; without one the message goes to standard output and
// the program exits with status 1, which it also does if a handler returns.
typedef void (*zep_library_fatal_handler)(const char* message);
void zep_set_library_fatal(zep_library_fatal_handler handler);

void setlib(const char* name);
void closelibr();
void setpassword(const char* text);
int16_t passwordexists(const char* text);
int16_t checkpassword(const char* text);
void readheader();
int32_t zeprand();
int16_t build_fast_lookup();
void build_file_list();
void add_file_to_list(const char* name, uint32_t position, uint32_t size);
void free_fast_lookup(lib_node* node);
void findfile(char* name);
uint8_t* lib2buf(const char* name);

// The member procedure every loader follows: reads the named file from the
// library when one is set, else from the disk, into data.  Returns 1, or 0
// when the file (or the library file, unless fatal_missing_library) cannot be
// opened or is larger than ZEP_MAX_FILE_BYTES.  Missing members and wrong
// passwords end the program.
int zep_loadfile(const char* name, std::vector<uint8_t>& data, bool fatal_missing_library = false);
// Reads a whole file from the disk, library or not; 1, or 0 (data empty).
int zep_loadfile_plain(const char* name, std::vector<uint8_t>& data);
// Scrambling used by the library builder (the inverse of the reader's pass).
void lib_scramble(uint8_t* bytes, int n, int32_t seed);
void lib_descramble(uint8_t* bytes, int n, int32_t seed);
