// zeptool's commands.  Each takes the arguments after its name and returns
// the exit status: 0 success, 1 failure (message on standard error), 2 bad usage.
#pragma once
#include <string>
#include <vector>

typedef std::vector<std::string> zt_args;

struct zt_command {
    const char* name;
    const char* summary;
    const char* usage;  // shown by --help
    int (*run)(const zt_args& args);
};

// The table of commands, ending with a null name.
extern const zt_command zt_commands[];

int zt_fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));   // prints, returns 1
int zt_usage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // prints, returns 2

int zt_lib(const zt_args& args);
