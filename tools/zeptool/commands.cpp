// The command table and the shared error helpers.
#include "tools/zeptool/commands.h"

#include <cstdarg>
#include <cstdio>

static const char lib_usage[] =
    "usage: zeptool lib create OUT FILE... [--password-file F] [--seed N]\n"
    "       zeptool lib list LIB\n"
    "       zeptool lib extract LIB NAME OUT [--password-file F]\n"
    "\n"
    "Builds, lists and unpacks data libraries.  Members are stored under their\n"
    "bare file names in upper case (at most 12 characters).  A password is read\n"
    "from the file given with --password-file (first line) or from the\n"
    "environment variable ZEPTOOL_PASSWORD, never from the command line.\n";

const zt_command zt_commands[] = {
    {"lib", "build, list and unpack data libraries", lib_usage, zt_lib},
    {nullptr, nullptr, nullptr, nullptr},
};

int zt_fail(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("zeptool: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    return 1;
}

int zt_usage(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("zeptool: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputs("\n(see zeptool COMMAND --help)\n", stderr);
    va_end(ap);
    return 2;
}
