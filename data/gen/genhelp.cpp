// The help file: topics written one after another in help.txt, each started
// by a line "@ N", turned into the reader's form of counted lines.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/gen/gen.h"

namespace {

// The viewer writes 8-pixel characters from x 4 and shows a topic's picture
// at x 300: lines stay clear of it.  The index lists titles from x 40 up to
// its highlight band's end at x 300.
constexpr size_t LINE_CHARS = 37;
constexpr size_t TITLE_CHARS = 32;
// 21 rows fit a page; a topic that fills all 21 makes the viewer turn to an
// empty page, so a topic keeps to 20.
constexpr size_t TOPIC_LINES = 20;
constexpr int TOPICS = 74;
constexpr char FIRST_LINE[] = "ZEP Sprite Editor help";

struct topic {
    int number;
    int line;
    std::vector<std::string> text;
};

bool isimage(const std::string& s, long* slot) {
    if (s.size() < 2 || s[0] != '#') return false;
    char* end = nullptr;
    *slot = strtol(s.c_str() + 1, &end, 10);
    return *end == '\0';
}

}  // namespace

int gen_help(const std::string& help, const std::string& icons, const std::string& out) {
    std::vector<std::string> lines;
    gen_art art;
    if (!gen_readlines(help, lines) || !gen_readart(icons, {"image"}, art)) return 0;
    std::vector<bool> image(256, false);
    for (const gen_picture& p : art.drawings["image"]) image[atoi(p.name.c_str()) & 255] = true;

    std::vector<topic> topics;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& s = lines[i];
        if (!s.empty() && s[0] == '@') {
            topic t{atoi(s.c_str() + 1), int(i) + 1, {}};
            if (t.number != int(topics.size()) + 1)
                return gen_error(help, t.line, "topic %d where topic %zu comes next", t.number, topics.size() + 1);
            topics.push_back(t);
        } else if (!topics.empty()) {
            topics.back().text.push_back(s);
        }
    }
    if (int(topics.size()) < TOPICS) return gen_error(help, 0, "%zu topics, the editor asks for %d", topics.size(), TOPICS);

    int ok = 1;
    for (topic& t : topics) {
        while (!t.text.empty() && t.text.back().find_first_not_of(' ') == std::string::npos) t.text.pop_back();
        if (t.text.empty()) {
            ok = gen_error(help, t.line, "topic %d has no title", t.number);
            continue;
        }
        if (t.text[0].size() > TITLE_CHARS)
            ok = gen_error(help, t.line + 1, "a title has at most %zu characters", TITLE_CHARS);
        if (t.text.size() > TOPIC_LINES)
            ok = gen_error(help, t.line, "topic %d has %zu lines, at most %zu fit its page", t.number, t.text.size(),
                           TOPIC_LINES);
        for (size_t k = 0; k < t.text.size(); k++) {
            const std::string& s = t.text[k];
            const int lineno = t.line + 1 + int(k);
            long slot;
            if (s.size() > LINE_CHARS) ok = gen_error(help, lineno, "line longer than %zu characters", LINE_CHARS);
            if (!s.empty() && s[0] == '#' && (!isimage(s, &slot) || slot < 0 || slot > 255 || !image[slot]))
                ok = gen_error(help, lineno, "a \"#\" line names an image of the button set");
            for (char c : s)
                if (c < 32 || c > 126) ok = gen_error(help, lineno, "only printable characters");
        }
    }
    if (!ok) return 0;

    FILE* f = fopen(out.c_str(), "w");
    if (!f) return gen_error(out, 0, "cannot write the file");
    fprintf(f, "%s\n", FIRST_LINE);
    for (const topic& t : topics) {
        fprintf(f, "%d %zu\n", t.number, t.text.size());
        for (const std::string& s : t.text) fprintf(f, "%s\n", s.c_str());
    }
    if (fclose(f) != 0) return gen_error(out, 0, "cannot write the file");
    return 1;
}
