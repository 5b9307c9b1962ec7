// A small JSON reader for the sheet descriptions zeptool writes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct zt_json {
    enum kind_t { null_value, boolean, number, string, array, object } kind = null_value;
    bool flag = false;
    double num = 0;
    std::string str;
    std::vector<zt_json> items;     // array
    std::vector<std::string> keys;  // object: field names, in file order,
    std::vector<zt_json> values;    // and their values

    // The first field of that name, or null.
    const zt_json* get(const char* key) const;
    // The field as a whole number in lo..hi; false when missing or not one.
    bool integer(const char* key, long lo, long hi, long& out) const;
};

// Parses a whole document (nesting at most 64 deep); false with a reason.
bool zt_json_parse(const char* text, size_t size, zt_json& out, std::string& err);
