// JSON reader: recursive descent over a bounded text.
#include "tools/zeptool/ztjson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a JSON text into a tree of zt_json nodes in one pass, then lets callers look fields up by
// name. value chooses a branch by one character and calls itself for children, while string,
// number and literal move the shared cursor p past what they accept. The first failure leaves its
// reason in err and false passes up through the calls, with p where reading stopped, which
// zt_json_parse turns into a byte position.
struct parser {
    const char* p;
    const char* end;
    std::string err;

    bool fail(const char* what) {
        // The first reason wins, being the closest to the cause.
        if (err.empty()) err = what;
        return false;
    }
    void blanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) p++;
    }
    // The length is tested first so that memcmp stays inside the text. What follows the word is
    // left to the caller: "truex" passes here and fails at the x.
    bool literal(const char* word) {
        size_t n = strlen(word);
        if (size_t(end - p) < n || memcmp(p, word, n)) return fail("unexpected word");
        p += n;
        return true;
    }
    bool string(std::string& out) {
        if (p >= end || *p != '"') return fail("expected a string");
        p++;
        out.clear();
        while (p < end && *p != '"') {
            char c = *p++;
            if (c == '\\') {
                // A backslash as the last character falls out to the unterminated string error.
                if (p >= end) break;
                char e = *p++;
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'u': {
                        if (end - p < 4) return fail("bad escape");
                        char hex[5] = {p[0], p[1], p[2], p[3], 0};
                        p += 4;
                        long v = strtol(hex, nullptr, 16);
                        out += v < 128 ? char(v) : '?';  // names here are plain ASCII
                        break;
                    }
                    // Covers the quote, the backslash and the slash, which stand for themselves.
                    default: out += e;
                }
            } else {
                out += c;
            }
        }
        if (p >= end) return fail("unterminated string");
        p++;
        return true;
    }
    bool number(double& out) {
        const char* s = p;
        if (p < end && *p == '-') p++;
        while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-'))
            p++;
        // strtod needs a closing NUL, which the text need not have, so it works on a copy.
        std::string text(s, p);
        char* stop = nullptr;
        out = strtod(text.c_str(), &stop);
        // The loop above only gathers likely characters and strtod judges them: "1-2" stops at the
        // second sign and fails, and 1e999 fails as infinite. The text is empty when value met a
        // character that starts nothing.
        if (text.empty() || *stop || !std::isfinite(out)) return fail("bad number");
        return true;
    }
    bool value(zt_json& v, int depth) {
        // The document itself is depth 0. The bound keeps hostile or broken input from using up
        // the call stack.
        if (depth > 64) return fail("nested too deeply");
        blanks();
        if (p >= end) return fail("unexpected end");
        switch (*p) {
            case '{': {
                p++;
                v.kind = zt_json::object;
                blanks();
                if (p < end && *p == '}') return p++, true;
                for (;;) {
                    blanks();
                    std::string key;
                    if (!string(key)) return false;
                    blanks();
                    if (p >= end || *p != ':') return fail("expected ':'");
                    p++;
                    v.keys.push_back(key);
                    // keys and values grow together, so equal positions belong together, and a
                    // repeated name is kept twice. The child is parsed in place, so its subtree is
                    // not copied afterwards.
                    v.values.emplace_back();
                    if (!value(v.values.back(), depth + 1)) return false;
                    blanks();
                    // After a comma a key must follow, so {"a":1,} fails with "expected a string".
                    if (p < end && *p == ',') { p++; continue; }
                    if (p < end && *p == '}') return p++, true;
                    return fail("expected ',' or '}'");
                }
            }
            case '[': {
                p++;
                v.kind = zt_json::array;
                blanks();
                if (p < end && *p == ']') return p++, true;
                for (;;) {
                    v.items.emplace_back();
                    if (!value(v.items.back(), depth + 1)) return false;
                    blanks();
                    if (p < end && *p == ',') { p++; continue; }
                    if (p < end && *p == ']') return p++, true;
                    return fail("expected ',' or ']'");
                }
            }
            case '"': v.kind = zt_json::string; return string(v.str);
            case 't': v.kind = zt_json::boolean; v.flag = true; return literal("true");
            case 'f': v.kind = zt_json::boolean; return literal("false");
            case 'n': v.kind = zt_json::null_value; return literal("null");
            default: v.kind = zt_json::number; return number(v.num);
        }
    }
};

}  // namespace

const zt_json* zt_json::get(const char* key) const {
    // The pointer goes into values and holds only while this object is neither changed nor
    // destroyed.
    for (size_t i = 0; i < keys.size(); i++)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

bool zt_json::integer(const char* key, long lo, long hi, long& out) const {
    const zt_json* v = get(key);
    // The range is tested on the double, before the cast, because casting a value that long cannot
    // hold is undefined. 12.0 passes and 12.5 does not; out is left alone on failure.
    if (!v || v->kind != number || v->num != std::floor(v->num) || v->num < double(lo) || v->num > double(hi))
        return false;
    out = long(v->num);
    return true;
}

bool zt_json_parse(const char* text, size_t size, zt_json& out, std::string& err) {
    parser ps{text, text + size, ""};
    out = zt_json();
    bool ok = ps.value(out, 0);
    if (ok) {
        ps.blanks();
        // One value makes a document, so in "{} x" the x is an error.
        if (ps.p != ps.end) ok = ps.fail("text after the document");
    }
    if (!ok) {
        char where[64];
        snprintf(where, sizeof where, " at byte %zu", size_t(ps.p - text));
        err = ps.err + where;
    }
    return ok;
}
