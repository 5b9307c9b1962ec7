// Fixed file headers described once as a table of fields, so that the
// reader and the writer of a format share one description of its layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct zep_field {
    uint16_t file_offset;  // where the field lies in the file's header
    uint16_t rec_offset;   // where it lies in the record (offsetof)
    uint16_t size;         // bytes in the file
    bool raw;              // copied as bytes (characters, reserved areas), else an integer
};

// An integer field of a record: 1, 2 or 4 bytes, stored in the record's own type.
#define ZEP_INT(rec, member, off) \
    zep_field{(off), uint16_t(offsetof(rec, member)), uint16_t(sizeof(rec::member)), false}
// A byte array of a record.
#define ZEP_RAW(rec, member, off) \
    zep_field{(off), uint16_t(offsetof(rec, member)), uint16_t(sizeof(rec::member)), true}

// Decodes the header bytes src into the record (big-endian when be is set).
inline void zep_fields_read(const zep_field* t, size_t n, const uint8_t* src, void* rec, bool be) {
    uint8_t* r = static_cast<uint8_t*>(rec);
    for (size_t i = 0; i < n; i++) {
        const zep_field& f = t[i];
        const uint8_t* s = src + f.file_offset;
        if (f.raw) {
            memcpy(r + f.rec_offset, s, f.size);
            continue;
        }
        uint32_t v = 0;
        for (uint16_t k = 0; k < f.size; k++)
            v |= uint32_t(s[be ? k : f.size - 1 - k]) << (8 * (f.size - 1 - k));
        if (f.size == 1) { uint8_t x = uint8_t(v); memcpy(r + f.rec_offset, &x, 1); }
        if (f.size == 2) { uint16_t x = uint16_t(v); memcpy(r + f.rec_offset, &x, 2); }
        if (f.size == 4) memcpy(r + f.rec_offset, &v, 4);
    }
}

// Encodes the record into header bytes dst (which the caller has zeroed).
inline void zep_fields_write(const zep_field* t, size_t n, const void* rec, uint8_t* dst, bool be) {
    const uint8_t* r = static_cast<const uint8_t*>(rec);
    for (size_t i = 0; i < n; i++) {
        const zep_field& f = t[i];
        uint8_t* d = dst + f.file_offset;
        if (f.raw) {
            memcpy(d, r + f.rec_offset, f.size);
            continue;
        }
        uint32_t v = 0;
        if (f.size == 1) { uint8_t x; memcpy(&x, r + f.rec_offset, 1); v = x; }
        if (f.size == 2) { uint16_t x; memcpy(&x, r + f.rec_offset, 2); v = x; }
        if (f.size == 4) memcpy(&v, r + f.rec_offset, 4);
        for (uint16_t k = 0; k < f.size; k++)
            d[be ? k : f.size - 1 - k] = uint8_t(v >> (8 * (f.size - 1 - k)));
    }
}
