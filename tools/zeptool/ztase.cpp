// .aseprite files: little-endian throughout, a 128-byte header, then frames
// of chunks, each chunk its size (header included), its type and its data.
#include "tools/zeptool/ztase.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "toolkit/formats/bytes.h"
#include "toolkit/formats/fields.h"

namespace {

constexpr size_t HEADER = 128, FRAME_HEADER = 16, CHUNK_HEADER = 6;
constexpr uint16_t OLD_PALETTE = 0x0004, OLD_PALETTE_64 = 0x0011, LAYER = 0x2004, CEL = 0x2005, TAGS = 0x2018,
                   PALETTE = 0x2019, USER_DATA = 0x2020;
constexpr uint16_t RAW_CEL = 0, LINKED_CEL = 1, COMPRESSED_CEL = 2, TILEMAP_CEL = 3;
// Pixels held at once: a canvas and all its cels stay under this.
constexpr uint64_t MAX_PIXEL_BYTES = uint64_t(256) << 20;
constexpr int32_t MAX_SIDE = 16384;

// The header's fields the tool reads or writes; the rest are zero.
struct header {
    uint32_t file_size;
    uint16_t magic, frames, width, height, depth;
    uint32_t flags;
    uint16_t speed;
    uint8_t transparent;
    uint16_t colours;
    uint8_t pixel_w, pixel_h;
    uint16_t grid_w, grid_h;
};
const zep_field header_fields[] = {
    ZEP_INT(header, file_size, 0),  ZEP_INT(header, magic, 4),        ZEP_INT(header, frames, 6),
    ZEP_INT(header, width, 8),      ZEP_INT(header, height, 10),      ZEP_INT(header, depth, 12),
    ZEP_INT(header, flags, 14),     ZEP_INT(header, speed, 18),       ZEP_INT(header, transparent, 28),
    ZEP_INT(header, colours, 32),   ZEP_INT(header, pixel_w, 34),     ZEP_INT(header, pixel_h, 35),
    ZEP_INT(header, grid_w, 40),    ZEP_INT(header, grid_h, 42),
};
constexpr size_t HEADER_FIELDS = sizeof header_fields / sizeof header_fields[0];

bool text(byte_reader& r, std::string& out) {
    const uint16_t n = r.u16le();
    if (!r.has(n)) return r.failed = true, false;
    out.assign(reinterpret_cast<const char*>(r.here()), n);
    r.skip(n);
    return true;
}

void put_text(byte_writer& w, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 65535);
    w.u16le(uint16_t(n));
    w.bytes(s.data(), n);
}

struct decoder {
    zt_ase_file& f;
    std::string& err;
    uint64_t pixel_bytes = 0;
    bool new_palette = false;

    bool fail(const std::string& why) {
        err = why;
        return false;
    }

    bool cel_pixels(byte_reader& r, size_t end, uint16_t type, zt_ase_cel& c) {
        c.w = r.u16le();
        c.h = r.u16le();
        const uint64_t n = uint64_t(c.w) * uint64_t(c.h) * (f.depth / 8);
        if (r.failed) return fail("a cel is cut short");
        if (pixel_bytes + n > MAX_PIXEL_BYTES) return fail("more pixels than the tool holds at once");
        // What the file can hold is known before the pixels are made: raw
        // ones as they are, compressed ones at most 1032 times their bytes
        // (the most a zlib stream expands).
        const size_t have = end - r.pos;
        if (type == RAW_CEL && have < n) return fail("a cel's pixels are cut short");
        if (type != RAW_CEL && n > (uint64_t(have) + 1) * 1032)
            return fail("a cel's compressed pixels are damaged or cut short");
        pixel_bytes += n;
        c.pixels.assign(size_t(n), 0);
        if (type == RAW_CEL) {
            if (n) memcpy(c.pixels.data(), r.here(), size_t(n));
            return true;
        }
        if (n == 0) return true;
        z_stream z = {};
        if (inflateInit(&z) != Z_OK) return fail("out of memory");
        z.next_in = const_cast<Bytef*>(r.here());
        z.avail_in = uInt(std::min<size_t>(have, 0xFFFFFFFFu));
        z.next_out = c.pixels.data();
        z.avail_out = uInt(n);
        const int status = inflate(&z, Z_FINISH);
        const bool whole = z.avail_out == 0 && (status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR);
        inflateEnd(&z);
        if (!whole) return fail("a cel's compressed pixels are damaged or cut short");
        return true;
    }

    // What a user data chunk belongs to: the cel just read, or after a tags
    // chunk each tag in turn.
    struct owner {
        zt_ase_cel* cel = nullptr;
        size_t next_tag = SIZE_MAX;
    };

    bool chunk(byte_reader& r, size_t end, uint16_t type, zt_ase_frame& frame, owner& last) {
        const owner previous = last;
        last = owner();
        switch (type) {
            case LAYER: {
                zt_ase_layer l;
                l.flags = r.u16le();
                l.type = r.u16le();
                l.child_level = r.u16le();
                r.skip(4);
                l.blend = r.u16le();
                l.opacity = r.u8();
                r.skip(3);
                if (!text(r, l.name)) return fail("a layer is cut short");
                if (f.layers.size() >= 65535) return fail("too many layers");
                f.layers.push_back(l);
                return true;
            }
            case CEL: {
                zt_ase_cel c;
                c.layer = r.u16le();
                c.x = int16_t(r.u16le());
                c.y = int16_t(r.u16le());
                c.opacity = r.u8();
                const uint16_t kind = r.u16le();
                r.skip(7);
                if (r.failed) return fail("a cel is cut short");
                if (kind == LINKED_CEL) {
                    c.linked_frame = r.u16le();
                    if (r.failed) return fail("a linked cel is cut short");
                } else if (kind == TILEMAP_CEL) {
                    c.tilemap = true;
                } else if (kind == RAW_CEL || kind == COMPRESSED_CEL) {
                    if (!cel_pixels(r, end, kind, c)) return false;
                } else {
                    return fail("a cel of unknown type " + std::to_string(kind));
                }
                if (frame.cels.size() >= 65535) return fail("too many cels in a frame");
                frame.cels.push_back(std::move(c));
                last.cel = &frame.cels.back();
                return true;
            }
            case USER_DATA: {
                const uint32_t flags = r.u32le();
                std::string t;
                if ((flags & 1) && !text(r, t)) return fail("user data is cut short");
                if (previous.cel) previous.cel->text = t;
                if (previous.next_tag < f.tags.size()) {
                    f.tags[previous.next_tag].text = t;
                    last.next_tag = previous.next_tag + 1;
                }
                return true;
            }
            case TAGS: {
                const uint16_t n = r.u16le();
                r.skip(8);
                f.tags.clear();
                for (uint16_t i = 0; i < n; i++) {
                    zt_ase_tag t;
                    t.from = r.u16le();
                    t.to = r.u16le();
                    t.direction = r.u8();
                    r.skip(2 + 6 + 3 + 1);
                    if (!text(r, t.name)) return fail("a tag is cut short");
                    f.tags.push_back(t);
                }
                last.next_tag = 0;
                return true;
            }
            case PALETTE: {
                const uint32_t size = r.u32le(), first = r.u32le(), last = r.u32le();
                r.skip(8);
                if (r.failed || first > last || last >= size) return fail("a palette chunk out of order");
                for (uint32_t i = first; i <= last; i++) {
                    const uint16_t eflags = r.u16le();
                    uint8_t rgba[4];
                    r.bytes(rgba, 4);
                    std::string name;
                    if ((eflags & 1) && !text(r, name)) return fail("a palette entry is cut short");
                    if (r.failed) return fail("a palette chunk is cut short");
                    if (i < 256) memcpy(f.palette + i * 4, rgba, 4);
                }
                f.palette_entries = int(std::min<uint32_t>(size, 256));
                new_palette = true;
                return true;
            }
            case OLD_PALETTE:
            case OLD_PALETTE_64: {
                // Packets of entries to skip and entries to set; the newer
                // chunk wins when the file has both.
                const uint16_t packets = r.u16le();
                unsigned at = 0;
                for (uint16_t p = 0; p < packets; p++) {
                    at += r.u8();
                    unsigned n = r.u8();
                    if (n == 0) n = 256;
                    for (unsigned k = 0; k < n; k++, at++) {
                        uint8_t rgb[3];
                        r.bytes(rgb, 3);
                        if (r.failed) return fail("a palette chunk is cut short");
                        if (new_palette || at >= 256) continue;
                        for (int c = 0; c < 3; c++)
                            f.palette[at * 4 + c] = type == OLD_PALETTE ? rgb[c] : uint8_t((rgb[c] & 63) << 2 | (rgb[c] & 63) >> 4);
                        f.palette[at * 4 + 3] = 255;
                        f.palette_entries = std::max(f.palette_entries, int(at + 1));
                    }
                }
                return true;
            }
            default:
                return true;
        }
    }

    bool run(const uint8_t* data, size_t size) {
        if (!zt_ase_signature(data, size)) return fail("not an .aseprite file");
        header h;
        zep_fields_read(header_fields, HEADER_FIELDS, data, &h, false);
        if (h.depth != 8 && h.depth != 16 && h.depth != 32) return fail("a colour depth of " + std::to_string(h.depth) + " bits");
        if (h.width < 1 || h.height < 1 || h.width > MAX_SIDE || h.height > MAX_SIDE)
            return fail("a size of " + std::to_string(h.width) + "x" + std::to_string(h.height));
        if (uint64_t(h.width) * h.height * 4 > MAX_PIXEL_BYTES) return fail("more pixels than the tool holds at once");
        f.width = h.width;
        f.height = h.height;
        f.depth = h.depth;
        f.flags = h.flags;
        f.transparent = h.depth == 8 ? h.transparent : 0;
        pixel_bytes = uint64_t(h.width) * h.height * 4;
        byte_reader r(data, size);
        r.seek(HEADER);
        for (uint16_t i = 0; i < h.frames; i++) {
            const size_t start = r.pos;
            const uint32_t bytes = r.u32le();
            const uint16_t magic = r.u16le(), old_chunks = r.u16le(), duration = r.u16le();
            r.skip(2);
            const uint32_t new_chunks = r.u32le();
            if (r.failed || magic != ZT_ASE_FRAME_MAGIC || bytes < FRAME_HEADER || bytes > size - start)
                return fail("frame " + std::to_string(i) + " is damaged or cut short");
            const size_t end = start + bytes;
            const uint32_t chunks = new_chunks ? new_chunks : old_chunks;
            f.frames.emplace_back();
            zt_ase_frame& frame = f.frames.back();
            frame.duration = duration;
            frame.cels.reserve(std::min<size_t>(chunks, (end - r.pos) / CHUNK_HEADER));
            owner last;
            for (uint32_t k = 0; k < chunks && end - r.pos >= CHUNK_HEADER; k++) {
                const size_t at = r.pos;
                const uint32_t csize = r.u32le();
                const uint16_t type = r.u16le();
                if (csize < CHUNK_HEADER || csize > end - at)
                    return fail("a chunk in frame " + std::to_string(i) + " reaches past its frame");
                byte_reader c(data, at + csize);
                c.seek(r.pos);
                if (!chunk(c, at + csize, type, frame, last)) return false;
                if (c.failed) return fail("a chunk in frame " + std::to_string(i) + " is cut short");
                r.seek(at + csize);
            }
            r.seek(end);
        }
        if (f.frames.empty()) return fail("no frames");
        for (const zt_ase_tag& t : f.tags)
            if (t.from > t.to || t.to >= f.frames.size()) return fail("tag \"" + t.name + "\" names frames the file lacks");
        return true;
    }
};

void deflate_into(byte_writer& w, const std::vector<uint8_t>& px) {
    uLongf n = compressBound(uLong(px.size()));
    std::vector<uint8_t> packed(n);
    if (compress2(packed.data(), &n, px.data(), uLong(px.size()), 9) != Z_OK) n = 0;
    w.bytes(packed.data(), n);
}

// Starts a chunk; end_chunk fills in its size.
size_t begin_chunk(byte_writer& w, uint16_t type) {
    const size_t at = w.size();
    w.u32le(0);
    w.u16le(type);
    return at;
}
void end_chunk(byte_writer& w, size_t at) {
    const uint32_t n = uint32_t(w.size() - at);
    for (int i = 0; i < 4; i++) w.out[at + size_t(i)] = uint8_t(n >> (8 * i));
}

}  // namespace

bool zt_ase_signature(const uint8_t* data, size_t size) {
    return size >= HEADER && data[4] == (ZT_ASE_MAGIC & 0xFF) && data[5] == (ZT_ASE_MAGIC >> 8);
}

bool zt_ase_decode(const uint8_t* data, size_t size, zt_ase_file& file, std::string& err) {
    file = zt_ase_file();
    decoder d{file, err};
    if (d.run(data, size)) return true;
    file = zt_ase_file();
    return false;
}

bool zt_ase_encode(const zt_ase_file& file, std::vector<uint8_t>& out, std::string& err) {
    if (file.width < 1 || file.height < 1 || file.width > 65535 || file.height > 65535 || file.frames.empty() ||
        file.frames.size() > 65535)
        return err = "nothing to write", false;
    byte_writer w;
    w.fill(0, HEADER);
    for (size_t i = 0; i < file.frames.size(); i++) {
        const zt_ase_frame& fr = file.frames[i];
        const size_t start = w.size();
        w.u32le(0);
        w.u16le(ZT_ASE_FRAME_MAGIC);
        w.u16le(0);
        w.u16le(fr.duration);
        w.fill(0, 2);
        w.u32le(0);
        uint32_t chunks = 0;
        if (i == 0) {
            size_t at = begin_chunk(w, PALETTE);
            const int n = std::max(1, file.palette_entries);
            w.u32le(uint32_t(n));
            w.u32le(0);
            w.u32le(uint32_t(n - 1));
            w.fill(0, 8);
            for (int e = 0; e < n; e++) {
                w.u16le(0);
                w.bytes(file.palette + e * 4, 4);
            }
            end_chunk(w, at);
            chunks++;
            for (const zt_ase_layer& l : file.layers) {
                at = begin_chunk(w, LAYER);
                w.u16le(l.flags);
                w.u16le(l.type);
                w.u16le(l.child_level);
                w.u16le(0);
                w.u16le(0);
                w.u16le(l.blend);
                w.u8(l.opacity);
                w.fill(0, 3);
                put_text(w, l.name);
                end_chunk(w, at);
                chunks++;
            }
            if (!file.tags.empty()) {
                at = begin_chunk(w, TAGS);
                w.u16le(uint16_t(std::min<size_t>(file.tags.size(), 65535)));
                w.fill(0, 8);
                for (size_t t = 0; t < file.tags.size() && t < 65535; t++) {
                    const zt_ase_tag& tag = file.tags[t];
                    w.u16le(tag.from);
                    w.u16le(tag.to);
                    w.u8(tag.direction);
                    w.u16le(0);
                    w.fill(0, 6);
                    w.fill(0, 4);
                    put_text(w, tag.name);
                }
                end_chunk(w, at);
                chunks++;
                // User data goes to the tags in order: one chunk for each tag
                // up to the last with text.
                size_t with_text = 0;
                for (size_t t = 0; t < file.tags.size() && t < 65535; t++)
                    if (!file.tags[t].text.empty()) with_text = t + 1;
                for (size_t t = 0; t < with_text; t++) {
                    at = begin_chunk(w, USER_DATA);
                    const std::string& text = file.tags[t].text;
                    w.u32le(text.empty() ? 0 : 1);
                    if (!text.empty()) put_text(w, text);
                    end_chunk(w, at);
                    chunks++;
                }
            }
        }
        for (const zt_ase_cel& c : fr.cels) {
            if (c.tilemap) return err = "tilemap cels are not written", false;
            size_t at = begin_chunk(w, CEL);
            w.u16le(c.layer);
            w.u16le(uint16_t(c.x));
            w.u16le(uint16_t(c.y));
            w.u8(c.opacity);
            w.u16le(c.linked_frame >= 0 ? LINKED_CEL : COMPRESSED_CEL);
            w.fill(0, 7);
            if (c.linked_frame >= 0) {
                w.u16le(uint16_t(c.linked_frame));
            } else {
                if (c.pixels.size() != size_t(c.w) * size_t(c.h) * (file.depth / 8)) return err = "a cel of the wrong size", false;
                w.u16le(uint16_t(c.w));
                w.u16le(uint16_t(c.h));
                deflate_into(w, c.pixels);
            }
            end_chunk(w, at);
            chunks++;
            if (!c.text.empty() && c.linked_frame < 0) {
                at = begin_chunk(w, USER_DATA);
                w.u32le(1);
                put_text(w, c.text);
                end_chunk(w, at);
                chunks++;
            }
        }
        const uint32_t bytes = uint32_t(w.size() - start);
        for (int k = 0; k < 4; k++) w.out[start + size_t(k)] = uint8_t(bytes >> (8 * k));
        w.out[start + 6] = uint8_t(std::min<uint32_t>(chunks, 0xFFFF));
        w.out[start + 7] = uint8_t(std::min<uint32_t>(chunks, 0xFFFF) >> 8);
        for (int k = 0; k < 4; k++) w.out[start + 12 + size_t(k)] = uint8_t(chunks >> (8 * k));
    }
    header h = {};
    h.file_size = uint32_t(w.size());
    h.magic = ZT_ASE_MAGIC;
    h.frames = uint16_t(file.frames.size());
    h.width = uint16_t(file.width);
    h.height = uint16_t(file.height);
    h.depth = file.depth;
    h.flags = file.flags;
    h.speed = file.frames[0].duration;
    h.transparent = file.transparent;
    h.colours = uint16_t(std::max(1, file.palette_entries));
    h.pixel_w = h.pixel_h = 1;
    h.grid_w = h.grid_h = 16;
    zep_fields_write(header_fields, HEADER_FIELDS, &h, w.out.data(), false);
    out.swap(w.out);
    return true;
}

const zt_ase_cel* zt_ase_cel_at(const zt_ase_file& file, size_t frame, uint16_t layer) {
    // A link names another frame; links of links are followed a few times.
    for (int hops = 0; hops < 8 && frame < file.frames.size(); hops++) {
        const zt_ase_cel* found = nullptr;
        for (const zt_ase_cel& c : file.frames[frame].cels)
            if (c.layer == layer) found = &c;
        if (!found || found->linked_frame < 0) return found;
        if (size_t(found->linked_frame) == frame) return nullptr;
        frame = size_t(found->linked_frame);
    }
    return nullptr;
}

std::vector<bool> zt_ase_shown_layers(const zt_ase_file& file) {
    std::vector<bool> shown(file.layers.size(), false);
    // The visibility of the group at each child level above the layer.
    std::vector<bool> groups;
    for (size_t i = 0; i < file.layers.size(); i++) {
        const zt_ase_layer& l = file.layers[i];
        const size_t level = std::min<size_t>(l.child_level, groups.size());
        groups.resize(level);
        bool visible = (l.flags & ZT_ASE_VISIBLE) != 0;
        for (bool g : groups) visible = visible && g;
        if (l.type == ZT_ASE_GROUP) groups.push_back(visible);
        else shown[i] = visible;
    }
    return shown;
}

namespace {

uint8_t layer_opacity(const zt_ase_file& file, const zt_ase_layer& l) { return (file.flags & 1) ? l.opacity : 255; }

}  // namespace

bool zt_ase_compose_indexed(const zt_ase_file& file, size_t frame, std::vector<uint8_t>& out) {
    if (file.depth != 8) return false;
    const std::vector<bool> shown = zt_ase_shown_layers(file);
    out.assign(size_t(file.width) * size_t(file.height), 0);
    for (size_t li = 0; li < file.layers.size(); li++) {
        if (!shown[li]) continue;
        const zt_ase_layer& l = file.layers[li];
        const zt_ase_cel* c = zt_ase_cel_at(file, frame, uint16_t(li));
        if (!c || c->tilemap) continue;
        if (l.blend != 0 || layer_opacity(file, l) != 255 || c->opacity != 255) return false;
        const bool background = (l.flags & ZT_ASE_BACKGROUND) != 0;
        for (int32_t y = 0; y < c->h; y++) {
            const int64_t cy = int64_t(c->y) + y;
            if (cy < 0 || cy >= file.height) continue;
            for (int32_t x = 0; x < c->w; x++) {
                const int64_t cx = int64_t(c->x) + x;
                if (cx < 0 || cx >= file.width) continue;
                const uint8_t p = c->pixels[size_t(y) * size_t(c->w) + size_t(x)];
                if (p != file.transparent || background) out[size_t(cy) * size_t(file.width) + size_t(cx)] = p;
            }
        }
    }
    return true;
}

void zt_ase_compose_rgba(const zt_ase_file& file, size_t frame, std::vector<uint8_t>& out) {
    const std::vector<bool> shown = zt_ase_shown_layers(file);
    out.assign(size_t(file.width) * size_t(file.height) * 4, 0);
    for (size_t li = 0; li < file.layers.size(); li++) {
        if (!shown[li]) continue;
        const zt_ase_layer& l = file.layers[li];
        const zt_ase_cel* c = zt_ase_cel_at(file, frame, uint16_t(li));
        if (!c || c->tilemap) continue;
        const bool background = (l.flags & ZT_ASE_BACKGROUND) != 0;
        const unsigned opacity = unsigned(layer_opacity(file, l)) * c->opacity;  // 0..65025
        for (int32_t y = 0; y < c->h; y++) {
            const int64_t cy = int64_t(c->y) + y;
            if (cy < 0 || cy >= file.height) continue;
            for (int32_t x = 0; x < c->w; x++) {
                const int64_t cx = int64_t(c->x) + x;
                if (cx < 0 || cx >= file.width) continue;
                const size_t i = size_t(y) * size_t(c->w) + size_t(x);
                uint8_t s[4];
                if (file.depth == 32) {
                    memcpy(s, c->pixels.data() + i * 4, 4);
                } else if (file.depth == 16) {
                    s[0] = s[1] = s[2] = c->pixels[i * 2];
                    s[3] = c->pixels[i * 2 + 1];
                } else {
                    const uint8_t p = c->pixels[i];
                    memcpy(s, file.palette + p * 4, 4);
                    if (p == file.transparent && !background) s[3] = 0;
                }
                // Source over destination, the source's alpha scaled by the opacities.
                const unsigned sa = (unsigned(s[3]) * opacity + 65025 / 2) / 65025;
                uint8_t* d = out.data() + (size_t(cy) * size_t(file.width) + size_t(cx)) * 4;
                if (sa == 0) continue;
                if (sa == 255) {
                    memcpy(d, s, 3);
                    d[3] = 255;
                    continue;
                }
                const unsigned da = d[3] * (255 - sa) / 255, oa = sa + da;
                for (int k = 0; k < 3; k++) d[k] = uint8_t((s[k] * sa + d[k] * da + oa / 2) / oa);
                d[3] = uint8_t(oa);
            }
        }
    }
}
