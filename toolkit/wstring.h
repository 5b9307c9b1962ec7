// Text entry field: edits a short string in place with the keyboard.
#pragma once
#include <cstdint>

// Key values the field acts on: the character code, or 256 + the scan code
// for keys without a character.
constexpr int WKEY_LEFT = 256 + 75;
constexpr int WKEY_RIGHT = 256 + 77;
constexpr int WKEY_HOME = 256 + 71;
constexpr int WKEY_END = 256 + 79;
constexpr int WKEY_INSERT = 256 + 82;
constexpr int WKEY_DELETE = 256 + 83;
constexpr int WKEY_BACKSPACE = 8;
constexpr int WKEY_ESCAPE = 27;
constexpr int WKEY_ENTER = 13;

// Edits text (a buffer of at least limit + 1 bytes) at (x, y) in the
// built-in set until Enter (keeps the edit) or Escape (restores the text as
// it was).  permitted lists the characters that may be typed; empty permits
// every printable character.
void wstring(int16_t x, int16_t y, char* text, const char* permitted, int16_t limit);
