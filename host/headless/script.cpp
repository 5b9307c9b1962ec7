#include "host/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

std::vector<script_command> script_parse(const std::string& text) {
    std::vector<script_command> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        std::string verb;
        std::istringstream ls(line);
        ls >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        script_command c{verb, {}, n};
        if (verb == "type") {
            size_t at = line.find("type") + 4;
            if (at < line.size() && line[at] == ' ') at++;
            c.args.push_back(line.substr(at));
        } else {
            std::string a;
            while (ls >> a) c.args.push_back(a);
        }
        out.push_back(c);
    }
    return out;
}

int script_button(const std::string& s) {
    if (s == "left") return 1;
    if (s == "right") return 2;
    if (s == "middle") return 4;
    if (s == "all") return 7;
    return 0;
}

int script_key(const std::string& k) {
    static const struct { const char* name; int code; } names[] = {
        {"esc", 27}, {"enter", 13}, {"backspace", 8}, {"tab", 9}, {"space", 32},
        {"delete", 0x100 | 83}, {"insert", 0x100 | 82}, {"home", 0x100 | 71}, {"end", 0x100 | 79},
        {"left", 0x100 | 75}, {"right", 0x100 | 77}, {"up", 0x100 | 72}, {"down", 0x100 | 80},
        {"pgup", 0x100 | 73}, {"pgdn", 0x100 | 81},
    };
    for (auto& n : names)
        if (k == n.name) return n.code;
    if (k.size() >= 2 && (k[0] == 'f' || k[0] == 'F')) {
        int f = atoi(k.c_str() + 1);
        if (f >= 1 && f <= 10) return 0x100 | (58 + f);
    }
    if (k.size() == 1) return static_cast<unsigned char>(k[0]);
    // Ctrl+Shift+Z, redo: an extended key, 0 then Z's scan code.
    if (k == "ctrl+shift+z") return 0x100 | 44;
    // ctrl+LETTER: the letter's control code, as a keyboard gives it.
    if (k.size() == 6 && k.compare(0, 5, "ctrl+") == 0 && isalpha(static_cast<unsigned char>(k[5])))
        return (tolower(static_cast<unsigned char>(k[5])) - 'a') + 1;
    return -1;
}

const char* script_fault(const script_command& c) {
    const std::string& v = c.verb;
    const size_t n = c.args.size();
    if (v == "move") return n < 2 ? "missing number" : nullptr;
    if (v == "wait" || v == "frames" || v == "wheel") return n < 1 ? "missing number" : nullptr;
    if (v == "press" || v == "release") return script_button(n ? c.args[0] : "left") ? nullptr : "unknown button";
    if (v == "key") return script_key(n ? c.args[0] : "") < 0 ? "unknown key" : nullptr;
    if (v == "shot") return n < 1 ? "missing file" : nullptr;
    if (v == "shot-at" || v == "shot-after") return n < 1 ? "missing number" : n < 2 ? "missing file" : nullptr;
    // A click's button is checked when its press comes.
    static const char* const plain[] = {"click", "type", "pause", "quit", "lose-display"};
    for (const char* p : plain)
        if (v == p) return nullptr;
    return "unknown command";
}

std::vector<script_command> script_expand(const script_command& c) {
    std::vector<script_command> steps;
    if (c.verb == "click") {
        const std::string b = c.args.size() > 2 ? c.args[2] : "left";
        // Two frames between press and release so every poll loop sees the press.
        steps.push_back({"move", {c.args.size() > 0 ? c.args[0] : "0", c.args.size() > 1 ? c.args[1] : "0"}, c.line});
        steps.push_back({"press", {b}, c.line});
        steps.push_back({"frames", {"2"}, c.line});
        steps.push_back({"release", {b}, c.line});
        steps.push_back({"frames", {"2"}, c.line});
    } else if (c.verb == "type" && !c.args.empty()) {
        for (char ch : c.args[0]) steps.push_back({"key", {std::string(1, ch)}, c.line});
    }
    return steps;
}
