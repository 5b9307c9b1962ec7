// Sheet descriptions through nlohmann-json.  Writing lays the document out
// by hand, one frame a line, with every value formatted by the library;
// reading takes the library's parse and checks each field it uses.
#include "tools/zeptool/ztatlas.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "toolkit/formats/loadspr.h"

using ojson = nlohmann::ordered_json;

// Text that is not UTF-8 (a file name, say) is written with U+FFFD in place
// of the bytes that are not.
constexpr auto REPLACE = nlohmann::json::error_handler_t::replace;

namespace {

// Values on one line with ", " and ": " between their parts, as people write
// them.  Only used on documents this file builds, which nest three deep.
std::string inline_json(const ojson& v) {
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            s += (first ? "" : ", ") + ojson(it.key()).dump(-1, ' ', false, REPLACE) + ": " + inline_json(it.value());
            first = false;
        }
        return s + "}";
    }
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); i++) s += (i ? ", " : "") + inline_json(v[i]);
        return s + "]";
    }
    return v.dump(-1, ' ', false, REPLACE);
}

ojson rect(int32_t x, int32_t y, int32_t w, int32_t h) { return {{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

ojson frame_json(const zt_atlas_frame& f, bool with_name) {
    ojson j;
    if (with_name) j["filename"] = f.name;
    j["frame"] = rect(f.x, f.y, f.w, f.h);
    j["rotated"] = false;
    j["trimmed"] = f.trimmed;
    if (f.trimmed) {
        j["spriteSourceSize"] = rect(f.trim_x, f.trim_y, f.w, f.h);
        j["sourceSize"] = {{"w", f.source_w}, {"h", f.source_h}};
    } else {
        j["spriteSourceSize"] = rect(0, 0, f.w, f.h);
        j["sourceSize"] = {{"w", f.w}, {"h", f.h}};
    }
    j["duration"] = f.duration >= 0 ? f.duration : 100;
    if (f.slot >= 0) j["slot"] = f.slot;
    return j;
}

std::string write_common(const zt_atlas& a, bool hash) {
    std::string s = hash ? "{\n  \"frames\": {" : "{\n  \"frames\": [";
    for (size_t i = 0; i < a.frames.size(); i++) {
        s += i ? ",\n    " : "\n    ";
        if (hash) s += ojson(a.frames[i].name).dump(-1, ' ', false, REPLACE) + ": ";
        s += inline_json(frame_json(a.frames[i], !hash));
    }
    s += hash ? "\n  },\n" : "\n  ],\n";
    // Each tag's frames by name, for engines that read animations from here.
    if (!a.tags.empty()) {
        ojson seen = ojson::object();
        s += "  \"animations\": {";
        bool first = true;
        for (const zt_atlas_tag& t : a.tags) {
            if (seen.contains(t.name)) continue;
            seen[t.name] = true;
            ojson names = ojson::array();
            for (int i = t.from; i <= t.to && i < int(a.frames.size()); i++) names.push_back(a.frames[size_t(i)].name);
            s += (first ? "\n    " : ",\n    ") + ojson(t.name).dump(-1, ' ', false, REPLACE) + ": " + inline_json(names);
            first = false;
        }
        s += "\n  },\n";
    }
    s += "  \"meta\": {\n    \"app\": \"zeptool\",\n    \"version\": \"1.0\",\n";
    s += "    \"image\": " + ojson(a.image).dump(-1, ' ', false, REPLACE) + ",\n";
    s += "    \"format\": \"I8\",\n";
    s += "    \"size\": " + inline_json({{"w", a.width}, {"h", a.height}}) + ",\n";
    s += "    \"scale\": \"1\",\n    \"frameTags\": [";
    for (size_t i = 0; i < a.tags.size(); i++) {
        const zt_atlas_tag& t = a.tags[i];
        ojson tag = {{"name", t.name}, {"from", t.from}, {"to", t.to}, {"direction", "forward"}};
        s += (i ? ",\n      " : "\n      ") + inline_json(tag);
    }
    s += a.tags.empty() ? "]\n  }\n}\n" : "\n    ]\n  }\n}\n";
    return s;
}

std::string write_zep(const zt_atlas& a) {
    std::string s = "{\n  \"image\": " + ojson(a.image).dump(-1, ' ', false, REPLACE) + ",\n";
    s += "  \"width\": " + std::to_string(a.width) + ",\n  \"height\": " + std::to_string(a.height) + ",\n";
    s += "  \"columns\": " + std::to_string(a.columns) + ",\n  \"padding\": " + std::to_string(a.padding) + ",\n";
    if (a.margin) s += "  \"margin\": " + std::to_string(a.margin) + ",\n";
    s += "  \"cell\": " + inline_json({{"w", a.cell_w}, {"h", a.cell_h}}) + ",\n  \"sprites\": [\n";
    for (size_t i = 0; i < a.frames.size(); i++) {
        const zt_atlas_frame& f = a.frames[i];
        ojson j = {{"slot", f.slot}, {"x", f.x}, {"y", f.y}, {"w", f.w}, {"h", f.h}};
        s += (i ? ",\n    " : "    ") + inline_json(j);
    }
    return s + "\n  ]\n}\n";
}

// Deeper documents are refused before parsing; no description nests more
// than a few levels.
constexpr int MAX_DEPTH = 64;

bool too_deep(const char* text, size_t size) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < size; i++) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_DEPTH) return true;
        } else if (c == '}' || c == ']') {
            depth--;
        }
    }
    return false;
}

// A whole number in lo..hi (written as an integer or a float without a
// fraction).
bool whole(const nlohmann::json& v, int64_t lo, int64_t hi, int64_t& out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return false;
        out = int64_t(u);
    } else if (v.is_number_integer()) {
        out = v.get<int64_t>();
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (!(d >= double(lo) && d <= double(hi)) || d != double(int64_t(d))) return false;
        out = int64_t(d);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

bool field(const nlohmann::json& obj, const char* key, int64_t lo, int64_t hi, int32_t& out) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    int64_t v;
    if (it == obj.end() || !whole(*it, lo, hi, v)) return false;
    out = int32_t(v);
    return true;
}

constexpr int64_t BIG = 1 << 30;

bool read_rect(const nlohmann::json& r, bool sized, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    return field(r, "x", 0, BIG, x) && field(r, "y", 0, BIG, y) && field(r, "w", sized ? 1 : 0, BIG, w) &&
           field(r, "h", sized ? 1 : 0, BIG, h);
}

bool slot_of(const std::string& name, int& slot) {
    if (name.empty() || name.size() > 4) return false;
    int v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > SPRITE_LAST_SLOT) return false;
    slot = v;
    return true;
}

// One frame of the common form.
bool read_frame(const nlohmann::json& src, const std::string& name, zt_atlas_frame& f, std::string& err) {
    const std::string which = "frame \"" + name + "\"";
    if (!src.is_object()) return err = which + " is not an object", false;
    f.name = name;
    auto fr = src.find("frame");
    if (fr == src.end() || !read_rect(*fr, true, f.x, f.y, f.w, f.h))
        return err = which + " has no rectangle (\"frame\" with x, y, w, h)", false;
    auto rot = src.find("rotated");
    f.rotated = rot != src.end() && rot->is_boolean() && rot->get<bool>();
    auto trim = src.find("trimmed");
    if (trim != src.end() && trim->is_boolean() && trim->get<bool>()) {
        auto sss = src.find("spriteSourceSize"), ss = src.find("sourceSize");
        int32_t tw, th;
        if (sss == src.end() || ss == src.end() || !read_rect(*sss, true, f.trim_x, f.trim_y, tw, th) ||
            !field(*ss, "w", 1, BIG, f.source_w) || !field(*ss, "h", 1, BIG, f.source_h) ||
            int64_t(f.trim_x) + f.w > f.source_w || int64_t(f.trim_y) + f.h > f.source_h)
            return err = which + " is trimmed without a sprite size that holds it", false;
        f.trimmed = f.trim_x || f.trim_y || f.source_w != f.w || f.source_h != f.h;
    }
    auto d = src.find("duration");
    int64_t ms;
    if (d != src.end() && whole(*d, 0, BIG, ms)) f.duration = ms;
    auto s = src.find("slot");
    int32_t slot;
    if (s != src.end()) {
        if (!field(src, "slot", 0, SPRITE_LAST_SLOT, slot)) return err = which + " has a slot outside 0-2000", false;
        f.slot = slot;
    } else if (!slot_of(name, f.slot)) {
        f.slot = -1;
    }
    return true;
}

// Names in the order people number them: runs of digits compare as numbers,
// so "walk_2" comes before "walk_10".
bool natural_less(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = isdigit(static_cast<unsigned char>(a[i])), db = isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isdigit(static_cast<unsigned char>(a[ei]))) ei++;
            while (ej < b.size() && isdigit(static_cast<unsigned char>(b[ej]))) ej++;
            size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0') zi++;
            while (zj + 1 < ej && b[zj] == '0') zj++;
            if (ei - zi != ej - zj) return ei - zi < ej - zj;
            int c = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (c) return c < 0;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            i++;
            j++;
        }
    }
    return a.size() - i < b.size() - j;
}

bool read_common(const nlohmann::json& doc, zt_atlas& a, std::string& err) {
    const nlohmann::json& frames = doc["frames"];
    if (frames.is_object()) {
        std::vector<const std::string*> names;
        for (auto it = frames.begin(); it != frames.end(); ++it) names.push_back(&it.key());
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string* l, const std::string* r) { return natural_less(*l, *r); });
        for (const std::string* n : names) {
            zt_atlas_frame f;
            if (!read_frame(frames[*n], *n, f, err)) return false;
            a.frames.push_back(f);
        }
    } else {
        for (size_t i = 0; i < frames.size(); i++) {
            const nlohmann::json& src = frames[i];
            std::string name = std::to_string(i);
            if (src.is_object()) {
                auto fn = src.find("filename");
                if (fn != src.end() && fn->is_string()) name = fn->get<std::string>();
            }
            zt_atlas_frame f;
            if (!read_frame(src, name, f, err)) return false;
            a.frames.push_back(f);
        }
    }
    auto meta = doc.find("meta");
    if (meta == doc.end() || !meta->is_object()) return true;
    auto image = meta->find("image");
    if (image != meta->end() && image->is_string()) a.image = image->get<std::string>();
    auto size = meta->find("size");
    if (size != meta->end()) {
        field(*size, "w", 0, BIG, a.width);
        field(*size, "h", 0, BIG, a.height);
    }
    auto tags = meta->find("frameTags");
    if (tags != meta->end() && tags->is_array())
        for (const auto& t : *tags) {
            zt_atlas_tag tag;
            auto n = t.is_object() ? t.find("name") : t.end();
            if (n == t.end() || !n->is_string()) continue;
            tag.name = n->get<std::string>();
            int32_t from, to;
            if (!field(t, "from", 0, BIG, from) || !field(t, "to", from, BIG, to)) continue;
            tag.from = from;
            tag.to = to;
            a.tags.push_back(tag);
        }
    return true;
}

bool read_zep(const nlohmann::json& doc, zt_atlas& a, std::string& err) {
    const nlohmann::json& list = doc["sprites"];
    auto image = doc.find("image");
    if (image != doc.end() && image->is_string()) a.image = image->get<std::string>();
    field(doc, "width", 0, BIG, a.width);
    field(doc, "height", 0, BIG, a.height);
    for (size_t i = 0; i < list.size(); i++) {
        const nlohmann::json& e = list[i];
        zt_atlas_frame f;
        f.name = std::to_string(i);
        if (!read_rect(e, true, f.x, f.y, f.w, f.h))
            return err = "sprite " + std::to_string(i) + " has no rectangle (x, y, w, h)", false;
        int32_t slot;
        if (e.find("slot") != e.end()) {
            if (!field(e, "slot", 0, SPRITE_LAST_SLOT, slot))
                return err = "sprite " + std::to_string(i) + " has a slot outside 0-2000", false;
            f.slot = slot;
        }
        a.frames.push_back(f);
    }
    return true;
}

}  // namespace

std::string zt_atlas_write(const zt_atlas& atlas, zt_atlas_form form) {
    if (form == zt_atlas_form::zep) return write_zep(atlas);
    return write_common(atlas, form == zt_atlas_form::hash);
}

bool zt_atlas_read(const char* text, size_t size, zt_atlas& atlas, std::string& err) {
    atlas = zt_atlas();
    if (too_deep(text, size)) return err = "nested more than 64 deep", false;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text, text + size);
    } catch (const nlohmann::json::exception& e) {
        err = e.what();
        return false;
    }
    if (!doc.is_object()) return err = "not a JSON object", false;
    auto frames = doc.find("frames");
    if (frames != doc.end() && (frames->is_object() || frames->is_array())) return read_common(doc, atlas, err);
    auto sprites = doc.find("sprites");
    if (sprites != doc.end() && sprites->is_array()) return read_zep(doc, atlas, err);
    return err = "neither \"frames\" (an object or a list) nor \"sprites\" (a list)", false;
}
