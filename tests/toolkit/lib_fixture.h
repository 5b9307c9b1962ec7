// Builds small data-library files for loader tests.
#pragma once
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"

// The name may hold at most 14 characters, the width of its field in an entry.
struct lib_member {
    std::string name;
    std::vector<uint8_t> data;
};

// A library holding the members in order under the password (blank = none).
inline std::vector<uint8_t> make_library(const std::vector<lib_member>& members, const char* pw = "") {
    const int32_t seed = 424242;
    byte_writer w;
    w.u16le(0);
    w.u32le(uint32_t(seed));
    uint8_t stored[15];
    memset(stored, ' ', sizeof stored);
    // A password is cut at 15 characters; a shorter one keeps trailing blanks, which are scrambled
    // with it.
    for (int i = 0; i < 15 && pw[i]; i++) stored[i] = uint8_t(toupper(static_cast<unsigned char>(pw[i])));
    lib_scramble(stored, 15, seed);
    w.bytes(stored, 15);
    for (const lib_member& m : members) {
        uint8_t name[14] = {0};
        const int len = int(m.name.size());
        for (int i = 0; i < len; i++) name[i] = uint8_t(toupper(static_cast<unsigned char>(m.name[i])));
        // Only the len characters are scrambled, from the same seed for every member, so the rest
        // of the field stays zero.
        lib_scramble(name, len, seed);
        w.u8(uint8_t(len));
        w.bytes(name, 14);
        w.u32le(uint32_t(m.data.size()));
        // The data follows its 19-byte header (1 + 14 + 4) unscrambled, so a 3-byte member takes
        // 22 bytes.
        w.bytes(m.data.data(), m.data.size());
    }
    return w.out;
}
