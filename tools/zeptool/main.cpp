// zeptool: the companion command-line tool.
#include <cstdio>
#include <cstring>
#include <new>

#include "toolkit/formats/shown.h"
#include "toolkit/os/os.h"
#include "tools/zeptool/commands.h"

static void overview(FILE* to) {
    fprintf(to, "usage: zeptool COMMAND [ARGS...]\n       zeptool COMMAND --help\n       zeptool --version\n\ncommands:\n");
    for (const zt_command* c = zt_commands; c->name; c++) fprintf(to, "  %-10s %s\n", c->name, c->summary);
}

static int run(int argc, char** argv) {
    if (argc < 2) {
        overview(stderr);
        return 2;
    }
    if (!strcmp(argv[1], "--version")) {
        printf("zeptool %s\n", zt_version);
        return 0;
    }
    if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
        overview(stdout);
        return 0;
    }
    for (const zt_command* c = zt_commands; c->name; c++) {
        if (strcmp(c->name, argv[1])) continue;
        zt_args args(argv + 2, argv + argc);
        // After "--" everything is a file name, "-h" and "--help" too.
        for (auto& a : args) {
            if (a == "--") break;
            if (a == "--help" || a == "-h") {
                fputs(c->usage, stdout);
                return 0;
            }
        }
        return c->run(args);
    }
    fprintf(stderr, "zeptool: unknown command '%s'\n", zep_shown(argv[1]).c_str());
    overview(stderr);
    return 2;
}

int main(int argc, char** given) {
    // Sizes come from the files read; where memory runs out all the same,
    // the tool says so and fails instead of aborting.
    try {
        // The arguments in UTF-8 whatever the system hands over.
        std::vector<std::string> all = os_program_start(argc, given);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        return run(int(all.size()), argv.data());
    } catch (const std::bad_alloc&) {
        fputs("zeptool: out of memory\n", stderr);
        return 1;
    }
}
