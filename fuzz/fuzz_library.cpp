// Fuzzes the data library: the directory is built from the file, and every
// member it lists (a few at most) is loaded through the member procedure.
// Missing members and wrong passwords end the program by design, so the
// target only asks for listed members, and only after the password test.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "toolkit/formats/libr.h"

static char libname[64];

// The library is read by name, so each input is written to a file first; a
// directory in memory keeps that cheap where the system has one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    snprintf(libname, sizeof libname, "%s/zep_fuzz_lib_%d.dat", dir, int(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(libname, "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    setlib(libname);
    libf = fopen(libname, "rb");
    readheader();
    fclose(libf);
    libf = nullptr;
    if (checkpassword(password)) {
        int loaded = 0;
        std::vector<uint8_t> member;
        for (lib_node* n = filenode ? filenode->next : nullptr; n && loaded < 16; n = n->next, loaded++) {
            char name[13];
            memcpy(name, n->name, sizeof name);
            name[12] = 0;
            // A member claiming more than the file holds is not read: the
            // loader would allocate its claimed size first (see the notes).
            if (uint64_t(n->pos) + n->size > size) continue;
            if (zep_loadfile(name, member)) FUZZ_CHECK(member.size() <= ZEP_MAX_FILE_BYTES);
        }
    }
    setlib(nullptr);
    return 0;
}
