// Tests that hold our files against programs nobody here wrote.  A program
// (or data) that is missing skips the test, or fails it when
// ZEP_REQUIRE_INTEROP=1 (as CI sets it) says that everything must be there.
#pragma once
#include <gtest/gtest.h>

#include <string>

// Whether ZEP_REQUIRE_INTEROP=1 is set.
bool zep_interop_required();
// Whether the program can be run: a path with a slash is checked as it is
// (Debian's own programs are called by path), a bare name is looked up on PATH.
bool zep_have_program(const std::string& program);
// Whether Debian's /usr/bin/python3 imports the module ("PIL.Image").
bool zep_have_python_module(const std::string& module);

// Ends the test when `there` is false: a skip, or a failure when interop is
// required.  what names what is missing and the package that brings it.
#define ZEP_NEED(there, what)                                                                          \
    do {                                                                                               \
        if (!(there)) {                                                                                \
            if (zep_interop_required()) FAIL() << what << " is required (ZEP_REQUIRE_INTEROP=1)";      \
            GTEST_SKIP() << what << " is not installed";                                               \
        }                                                                                              \
    } while (0)
