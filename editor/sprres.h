// Finds the editor's resource files.
#pragma once
#include <string>

// The start-up directory first, then the directory of the executable; when
// neither holds the file, the bare name (so the loader reports it missing).
std::string resourcepath(const char* name);
