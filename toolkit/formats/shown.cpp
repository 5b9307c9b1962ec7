// Escaping what a terminal would take as a command.
#include "toolkit/formats/shown.h"

#include <cstdint>
#include <cstring>

// Copies printable ASCII and well-formed UTF-8 above U+009F unchanged and escapes each remaining
// byte; the decoder reads p[0] before checking n, so callers must have at least one byte left.
size_t zep_utf8_sequence(const unsigned char* p, size_t n, unsigned long* code) {
    const uint8_t c = p[0];
    size_t len;
    uint32_t min;
    if (c >= 0xC2 && c <= 0xDF) len = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, min = 0x10000;
    else return 0;
    if (len > n) return 0;
    // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the next byte
    // makes it 0xE9.
    uint32_t v = c & (0x7F >> len);
    for (size_t i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), surrogates and values past U+10FFFF.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *code = v;
    return len;
}

std::string zep_shown(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            i++;
            continue;
        }
        unsigned long code = 0;
        const size_t len = c >= 0x80 ? zep_utf8_sequence(p + i, n - i, &code) : 0;
        if (len && code > 0x9F) {  // U+0080-U+009F are the C1 controls
            out.append(text, i, len);
            i += len;
            continue;
        }
        // Only one byte is consumed, so the C1 control C2 85 comes out as \xc2\x85 over two
        // passes.
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        i++;
    }
    return out;
}

std::string zep_shown(const char* text) { return zep_shown(std::string(text ? text : "")); }
