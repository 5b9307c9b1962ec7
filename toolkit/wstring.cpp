// Text entry field.
#include "toolkit/wstring.h"

#include <cstring>
#include <string>

#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

ZEP_MODULE_ID("wstring");

// Blanks the cell of the last character of a text that was len long, so a
// shortened text leaves nothing stale behind.
static void clear_last_cell(int16_t x, int16_t y, int len) {
    wsetcolor(uint8_t(back));
    wbar(int16_t(x + (len - 1) * 8), y, int16_t(x + len * 8), int16_t(y + 7));
}

static bool permitted_char(int key, const char* permitted) {
    if (key < 32 || key > 126) return false;
    return !permitted || !*permitted || strchr(permitted, key) != nullptr;
}

// Reads one key: its character code, or 256 + the scan code.
static int read_key() {
    int key = getch();
    if (key == 0) key = 256 + getch();
    return key;
}

void wstring(int16_t x, int16_t y, char* text, const char* permitted, int16_t limit) {
    const zep_text_scope typing;
    const std::string initial(text);
    int cursor = 0, len = int(initial.size());
    bool insert = false;
    for (;;) {
        wsetcolor(uint8_t(fore));
        wouttextxy(x, y, nullptr, text);
        xc = int16_t(x + cursor * 8);
        yc = y;
        bool quit = false;
        do {
            wflashcursor();
            // A window closed meanwhile ends the field as Escape does.
            quit = zep_quit_requested != 0;
        } while (!quit && !kbhit());
        const int key = quit ? WKEY_ESCAPE : read_key();
        switch (key) {
            case WKEY_LEFT:
                if (cursor > 0) cursor--;
                break;
            case WKEY_RIGHT:
                if (cursor < len) cursor++;
                break;
            case WKEY_HOME: cursor = 0; break;
            case WKEY_END: cursor = len; break;
            case WKEY_INSERT:
                insert = !insert;
                if (insert)
                    wsetcursor(6, 7);
                else
                    wsetcursor(0, 7);
                break;
            case WKEY_BACKSPACE:
                if (cursor > 0) {
                    memmove(text + cursor - 1, text + cursor, size_t(len - cursor));
                    clear_last_cell(x, y, len);
                    len--;
                    cursor--;
                }
                break;
            case WKEY_DELETE:
                if (cursor < len) {
                    memmove(text + cursor, text + cursor + 1, size_t(len - cursor - 1));
                    clear_last_cell(x, y, len);
                    len--;
                }
                break;
            case WKEY_ESCAPE:
                memcpy(text, initial.c_str(), initial.size() + 1);
                len = int(initial.size());
                break;
            case WKEY_ENTER: break;
            default:
                if (!permitted_char(key, permitted)) break;
                if (insert) {
                    if (len < limit) {
                        memmove(text + cursor + 1, text + cursor, size_t(len - cursor));
                        text[cursor++] = char(key);
                        len++;
                    }
                } else if (cursor < limit) {
                    text[cursor++] = char(key);
                    if (cursor > len) len = cursor;
                }
                break;
        }
        text[len] = 0;
        if (key == WKEY_ENTER || key == WKEY_ESCAPE) return;
    }
}
