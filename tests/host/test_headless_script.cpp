// The headless host's script language: how lines become commands, which
// commands are refused and why, what a click and a type stand for, and the
// button and key names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/script.h"

namespace {

std::string show(const std::vector<script_command>& cs) {
    std::string s;
    for (const script_command& c : cs) {
        s += std::to_string(c.line) + ":" + c.verb;
        for (const std::string& a : c.args) s += " [" + a + "]";
        s += "\n";
    }
    return s;
}

TEST(HeadlessScript, LinesBecomeCommandsWithTheirLineNumbers) {
    const struct {
        const char* what;
        const char* text;
        const char* commands;
    } cases[] = {
        {"words split on any white space", "move  10\t20\n", "1:move [10] [20]\n"},
        {"blank lines and comments are skipped but counted", "\n# a comment\n   \nquit\n", "4:quit\n"},
        {"a comment needs # at the start of its first word", "click 1 2 #right\n", "1:click [1] [2] [#right]\n"},
        {"type keeps the rest of its line, spaces too", "type  a b \n", "1:type [ a b ]\n"},
        {"type alone types nothing", "type\n", "1:type []\n"},
        {"the last line needs no newline", "frames 3", "1:frames [3]\n"},
        {"an unknown word is still a command", "jump 5\n", "1:jump [5]\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(script_parse(c.text)), c.commands) << c.what;
}

TEST(HeadlessScript, CommandsAreRefusedWithAReason) {
    const struct {
        const char* what;
        const char* line;
        const char* fault;  // null: accepted
    } cases[] = {
        {"move with both numbers", "move 1 2", nullptr},
        {"move with one number", "move 1", "missing number"},
        {"wait without a time", "wait", "missing number"},
        {"frames without a count", "frames", "missing number"},
        {"wheel without steps", "wheel", "missing number"},
        {"wheel with steps", "wheel -1", nullptr},
        {"press defaults to left", "press", nullptr},
        {"release right", "release right", nullptr},
        {"press with a wrong button", "press thumb", "unknown button"},
        {"a click's button waits for its press", "click 1 2 thumb", nullptr},
        {"key with a name", "key enter", nullptr},
        {"key with a letter", "key q", nullptr},
        {"key without a name", "key", "unknown key"},
        {"key with a wrong name", "key hyper", "unknown key"},
        {"shot without a file", "shot", "missing file"},
        {"shot with a file", "shot a.png", nullptr},
        {"a timed shot without its moment", "shot-at", "missing number"},
        {"a timed shot without a file", "shot-after 500", "missing file"},
        {"a shot by the clock", "shot-at 4000 a.png", nullptr},
        {"a shot some time after its poll", "shot-after 500 a.png", nullptr},
        {"type", "type hello", nullptr},
        {"quit", "quit", nullptr},
        {"lose-display", "lose-display", nullptr},
        {"an unknown command", "jump 5", "unknown command"},
    };
    for (const auto& c : cases) {
        const std::vector<script_command> cs = script_parse(c.line);
        ASSERT_EQ(cs.size(), 1u) << c.what;
        const char* fault = script_fault(cs[0]);
        EXPECT_EQ(fault ? std::string(fault) : "accepted", c.fault ? c.fault : "accepted") << c.what;
    }
}

TEST(HeadlessScript, ClickAndTypeStandForTheirSteps) {
    const struct {
        const char* what;
        const char* line;
        const char* steps;
    } cases[] = {
        {"a click holds the button for two frames", "click 30 40",
         "1:move [30] [40]\n1:press [left]\n1:frames [2]\n1:release [left]\n1:frames [2]\n"},
        {"a right click", "click 30 40 right",
         "1:move [30] [40]\n1:press [right]\n1:frames [2]\n1:release [right]\n1:frames [2]\n"},
        {"a click without a place goes to 0 0", "click",
         "1:move [0] [0]\n1:press [left]\n1:frames [2]\n1:release [left]\n1:frames [2]\n"},
        {"type gives a key for each character", "type a b", "1:key [a]\n1:key [ ]\n1:key [b]\n"},
        {"an empty type gives nothing", "type", ""},
        {"other commands stand for themselves", "move 1 2", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(show(script_expand(script_parse(c.line).at(0))), c.steps) << c.what;
}

TEST(HeadlessScript, ButtonAndKeyNames) {
    const struct {
        const char* name;
        int bits;
    } buttons[] = {{"left", 1}, {"right", 2}, {"middle", 4}, {"all", 7}, {"Left", 0}, {"", 0}};
    for (const auto& b : buttons) EXPECT_EQ(script_button(b.name), b.bits) << "button '" << b.name << "'";

    const struct {
        const char* name;
        int code;
    } keys[] = {
        {"esc", 27},          {"enter", 13},        {"backspace", 8},     {"tab", 9},
        {"space", 32},        {"delete", 0x153},    {"insert", 0x152},    {"home", 0x147},
        {"end", 0x14F},       {"left", 0x14B},      {"right", 0x14D},     {"up", 0x148},
        {"down", 0x150},      {"pgup", 0x149},      {"pgdn", 0x151},      {"f1", 0x13B},
        {"F10", 0x144},       {"f11", -1},          {"f0", -1},           {"a", 'a'},
        {"#", '#'},           {"ctrl+a", 1},        {"ctrl+Z", 26},       {"ctrl+1", -1},
        {"Enter", -1},        {"", -1},
    };
    for (const auto& k : keys) EXPECT_EQ(script_key(k.name), k.code) << "key '" << k.name << "'";
}

}  // namespace
