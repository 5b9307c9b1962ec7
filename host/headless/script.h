// The headless host's script: one command a line, read into commands and
// checked one at a time as the program's input polls reach them.
#pragma once
#include <string>
#include <vector>

struct script_command {
    std::string verb;
    std::vector<std::string> args;
    int line;  // counted from 1
};

// The commands of a script; blank lines and lines starting with '#' are
// skipped.  "type" keeps the rest of its line, spaces included, as its one
// argument.
std::vector<script_command> script_parse(const std::string& text);
// What is wrong with a command ("unknown command", "missing number",
// "unknown button", "unknown key", "missing file"), or null.
const char* script_fault(const script_command& c);
// The steps a click (move, press, two frames, release, two frames) or a
// type (one key a character) stands for; none for other commands.
std::vector<script_command> script_expand(const script_command& c);
// A button name as mouse button bits (left 1, right 2, middle 4, all 7);
// 0 for another name.
int script_button(const std::string& name);
// A key name as the host key code the program reads; -1 for another name.
int script_key(const std::string& name);
