// The data library: member names and the password are scrambled with a
// linear congruential generator restarted from the header's seed for every
// pass; member data is stored as it is.
#include "toolkit/formats/libr.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "toolkit/formats/shown.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/zep5.h"

ZEP_MODULE_ID("libr");

static zep_library_fatal_handler fatal_handler = nullptr;

void zep_set_library_fatal(zep_library_fatal_handler handler) { fatal_handler = handler; }

[[noreturn]] static void library_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void library_fatal(const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (fatal_handler) fatal_handler(text);
    fputs(text, stdout);
    fflush(stdout);
    exit(1);
}

char* zeplibrary = nullptr;
char password[16] = "";
char zeplibtemp[16] = "";
int32_t fseed = 0, origseed = 0;
lib_node* filenode = nullptr;
FILE* libf = nullptr;
uint32_t lfpos = 0, lsize = 0;
int16_t lresult = 0;

int32_t zeprand() {
    int64_t next = (int64_t(fseed) * ZEPRAND_MULTIPLIER + ZEPRAND_ADDEND) % ZEPRAND_MODULUS;
    fseed = int32_t(next);
    return int32_t(double(fseed) / ZEPRAND_DIVISOR * ZEPRAND_SCALE);
}

void lib_descramble(uint8_t* bytes, int n, int32_t seed) {
    fseed = seed;
    for (int i = 0; i < n; i++) bytes[i] = uint8_t(bytes[i] - uint8_t(zeprand() & 0xFF));
}

void lib_scramble(uint8_t* bytes, int n, int32_t seed) {
    fseed = seed;
    for (int i = 0; i < n; i++) bytes[i] = uint8_t(bytes[i] + uint8_t(zeprand() & 0xFF));
}

static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void readheader() {
    uint8_t h[LIB_HEADER_SIZE] = {0};
    if (libf && fread(h, 1, sizeof h, libf) != sizeof h) memset(h, 0, sizeof h);
    origseed = int32_t(le32(h + 2));
    fseed = origseed;
    memcpy(zeplibtemp, h + 6, 15);
    zeplibtemp[15] = 0;
}

void setpassword(const char* text) {
    strncpy(password, text ? text : "", 15);
    password[15] = 0;
}

int16_t passwordexists(const char* text) {
    for (int i = 0; i < 16 && text[i]; i++)
        if (text[i] != ' ') return 1;
    return 0;
}

int16_t checkpassword(const char* text) {
    uint8_t decoded[15];
    memcpy(decoded, zeplibtemp, 15);
    lib_descramble(decoded, 15, origseed);
    if (decoded[0] == ' ') return 1;
    size_t tlen = strlen(text);
    for (int i = 0; i < 15 && decoded[i] != ' '; i++) {
        int offered = size_t(i) < tlen ? toupper(static_cast<unsigned char>(text[i])) : 0;
        if (decoded[i] != offered) return 0;
    }
    return 1;
}

void add_file_to_list(const char* name, uint32_t position, uint32_t size) {
    lib_node* n = static_cast<lib_node*>(calloc(1, sizeof(lib_node)));
    if (!n) return;
    strncpy(n->name, name, 12);
    n->pos = position;
    n->size = size;
    lib_node* tail = filenode;
    if (!tail) return free(n);
    while (tail->next) tail = tail->next;
    tail->next = n;
}

void free_fast_lookup(lib_node* node) {
    while (node) {
        lib_node* next = node->next;
        free(node);
        node = next;
    }
}

void build_file_list() {
    filenode = static_cast<lib_node*>(calloc(1, sizeof(lib_node)));
    if (!filenode) return;
    uint64_t pos = LIB_HEADER_SIZE;
    for (;;) {
        fseed = origseed;
        uint8_t head[LIB_ENTRY_HEAD];
        if (pos > 0x7FFFFFFF || fseek(libf, long(pos), SEEK_SET) != 0) break;
        if (fread(head, 1, sizeof head, libf) != sizeof head) break;
        const uint32_t size = le32(head + 15);
        const uint64_t data = pos + LIB_ENTRY_HEAD;
        pos = data + size;
        // A name longer than the 12 characters a node holds is cut there.
        int len = head[0] > 12 ? 12 : head[0];
        char name[13] = {0};
        for (int i = 0; i < len; i++) {
            uint8_t c = uint8_t(head[1 + i] - uint8_t(zeprand() & 0xFF));
            name[i] = char(toupper(c));
        }
        if (data > 0xFFFFFFFFu) break;
        add_file_to_list(name, uint32_t(data), size);
    }
}

int16_t build_fast_lookup() {
    if (!zeplibrary) return 0;
    libf = zep_fopen_input(zeplibrary);
    if (!libf) library_fatal("\nCannot find library file: %s\n", zep_shown(zeplibrary).c_str());
    readheader();
    build_file_list();
    fclose(libf);
    libf = nullptr;
    return 1;
}

void setlib(const char* name) {
    free(zeplibrary);
    zeplibrary = nullptr;
    if (!name) return;
    zeplibrary = strdup(name);
    free_fast_lookup(filenode);
    filenode = nullptr;
    build_fast_lookup();
}

void closelibr() {
    free(zeplibrary);
    zeplibrary = nullptr;
}

void findfile(char* name) {
    for (char* p = name; *p; p++) *p = char(toupper(static_cast<unsigned char>(*p)));
    for (lib_node* n = filenode ? filenode->next : nullptr; n; n = n->next) {
        if (!strcmp(n->name, name)) {
            lfpos = n->pos;
            lsize = n->size;
            lresult = 1;
            return;
        }
    }
    library_fatal("File not found in library: %s", zep_shown(name).c_str());
}

// Opens the library, finds the member and checks the password, leaving libf
// at the member's data.  Returns 0 when the library file cannot be opened.
static int open_member(const char* name, bool fatal_missing_library) {
    libf = zep_fopen_input(zeplibrary);
    if (!libf) {
        if (fatal_missing_library) library_fatal("\nCannot find library file: %s\n", zep_shown(zeplibrary).c_str());
        return 0;
    }
    readheader();
    char upper[256];
    strncpy(upper, name, sizeof upper - 1);
    upper[sizeof upper - 1] = 0;
    findfile(upper);
    fseek(libf, long(lfpos), SEEK_SET);
    if (!checkpassword(password)) library_fatal("Incorrect password");
    return 1;
}

static void close_libf() {
    if (libf) fclose(libf);
    libf = nullptr;
}

// Reads up to limit bytes from libf; returns false when the data is short.
static bool read_exact(std::vector<uint8_t>& data, size_t n) {
    data.resize(n);
    return n == 0 || fread(data.data(), 1, n, libf) == n;
}

int zep_loadfile(const char* name, std::vector<uint8_t>& data, bool fatal_missing_library) {
    data.clear();
    if (!name) return 0;
    if (zeplibrary) {
        if (!open_member(name, fatal_missing_library)) return 0;
        // A member claiming more bytes than the file holds is refused before
        // anything is allocated for it.
        long here = ftell(libf);
        bool ok = fseek(libf, 0, SEEK_END) == 0;
        long end = ok ? ftell(libf) : -1;
        ok = ok && here >= 0 && end >= here && uint64_t(end - here) >= lsize && fseek(libf, here, SEEK_SET) == 0;
        ok = ok && lsize <= ZEP_MAX_FILE_BYTES && read_exact(data, lsize);
        close_libf();
        if (!ok) data.clear();
        return ok ? 1 : 0;
    }
    return zep_loadfile_plain(name, data);
}

int zep_loadfile_plain(const char* name, std::vector<uint8_t>& data) {
    return zep_readfile(name, data, ZEP_MAX_FILE_BYTES);
}

uint8_t* lib2buf(const char* name) {
    if (!zeplibrary) return nullptr;
    open_member(name, true);
    uint8_t* buf = lsize <= ZEP_MAX_FILE_BYTES ? static_cast<uint8_t*>(malloc(lsize ? lsize : 1)) : nullptr;
    if (!buf) {
        close_libf();
        return nullptr;
    }
    size_t got = lsize ? fread(buf, 1, lsize, libf) : 0;
    close_libf();
    if (got != lsize) {
        printf("Read Failed (lib2buf).\n");
        fflush(stdout);
        exit(1);
    }
    return buf;
}
