// Text from files and file names made safe to print on a terminal.
#pragma once
#include <cstddef>
#include <string>

// The text with every byte a terminal would act on written as \xHH: the
// control characters 0-31 and 127, the C1 controls (U+0080-U+009F) and
// every byte that is not part of well-formed UTF-8.  Other text, UTF-8
// letters included, is kept as it is.
std::string zep_shown(const std::string& text);
std::string zep_shown(const char* text);
// The length of the well-formed UTF-8 sequence of two to four bytes at p
// (n bytes left) with its code point in *code, or 0 when there is none.
size_t zep_utf8_sequence(const unsigned char* p, size_t n, unsigned long* code);
