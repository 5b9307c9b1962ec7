// zeptool's commands.  Each takes the arguments after its name and returns
// the exit status: 0 success, 1 failure (message on standard error), 2 bad usage.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef std::vector<std::string> zt_args;

struct zt_command {
    const char* name;
    const char* summary;
    const char* usage;  // shown by --help
    int (*run)(const zt_args& args);
};

// The tool's version, as --version prints it.
extern const char zt_version[];

// The table of commands, ending with a null name.
extern const zt_command zt_commands[];

int zt_fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));   // prints, returns 1
int zt_usage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // prints, returns 2
void zt_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // "zeptool: ..."
void zt_warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // "zeptool: warning: ..."
// Every message escapes the bytes a terminal would act on (control
// characters, bytes that are not UTF-8), so text from files shows as text.
// JSON text as dump() gives it, with DEL and the C1 controls (U+0080 to
// U+009F), which JSON strings may hold raw, written as \u escapes: the
// same value, and nothing a terminal acts on.
std::string zt_json_shown(const std::string& dumped);

// Command-line options: "--name value" for the names in valued, "--name"
// alone for those in flags; everything else is positional.
struct zt_options {
    zt_args pos;
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    bool has(const char* name) const { return values.count(name) || flags.count(name); }
    const std::string& value(const char* name) const { return values.at(name); }
};
// 0, or 2 after a usage message.
int zt_parse(const zt_args& args, const std::vector<const char*>& valued, const std::vector<const char*>& flags,
             zt_options& out);

// A whole number in lo..hi from text; false when it is anything else.
bool zt_number(const std::string& text, int64_t lo, int64_t hi, int64_t& out);

int zt_lib(const zt_args& args);
int zt_convert(const zt_args& args);
int zt_export(const zt_args& args);
int zt_import(const zt_args& args);
int zt_remap(const zt_args& args);
int zt_gif(const zt_args& args);
int zt_font(const zt_args& args);
int zt_info(const zt_args& args);
int zt_palette_command(const zt_args& args);
