// Bounded byte readers and writers for the codecs.  A read past the end sets
// the failure flag and yields zeros, never a stray byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/zep5.h"
#include "toolkit/os/os.h"

struct byte_reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool failed;

    byte_reader(const uint8_t* d, size_t n) : data(d), size(n), pos(0), failed(false) {}
    explicit byte_reader(const std::vector<uint8_t>& v) : byte_reader(v.data(), v.size()) {}

    size_t remaining() const { return pos < size ? size - pos : 0; }
    bool has(size_t n) const { return remaining() >= n; }
    bool seek(size_t p) {
        if (p > size) { failed = true; return false; }
        pos = p;
        return true;
    }
    bool skip(size_t n) {
        if (!has(n)) { pos = size; failed = true; return false; }
        pos += n;
        return true;
    }
    uint8_t u8() {
        if (!has(1)) { failed = true; return 0; }
        return data[pos++];
    }
    uint16_t u16le() { uint16_t a = u8(); return uint16_t(a | (u8() << 8)); }
    uint32_t u32le() { uint32_t a = u16le(); return a | (uint32_t(u16le()) << 16); }
    uint16_t u16be() { uint16_t a = u8(); return uint16_t((a << 8) | u8()); }
    uint32_t u32be() { uint32_t a = u16be(); return (a << 16) | u16be(); }
    // Copies n bytes; a short source copies what is there, zero-fills the rest, fails.
    bool bytes(void* dst, size_t n) {
        size_t have = remaining() < n ? remaining() : n;
        if (have) memcpy(dst, data + pos, have);
        if (have < n) memset(static_cast<uint8_t*>(dst) + have, 0, n - have);
        pos += have;
        if (have < n) { failed = true; return false; }
        return true;
    }
    const uint8_t* here() const { return data + pos; }
};

struct byte_writer {
    std::vector<uint8_t> out;
    // Room for n bytes at once, so that a large output is built without
    // being moved as it grows.
    void reserve(size_t n) {
        out.reserve(n);
        os_prefer_huge_pages(out.data(), n);
    }
    void u8(uint8_t v) { out.push_back(v); }
    void u16le(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32le(uint32_t v) { u16le(uint16_t(v)); u16le(uint16_t(v >> 16)); }
    void u16be(uint16_t v) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
    void u32be(uint32_t v) { u16be(uint16_t(v >> 16)); u16be(uint16_t(v)); }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void fill(uint8_t v, size_t n) { out.insert(out.end(), n, v); }
    size_t size() const { return out.size(); }
};
