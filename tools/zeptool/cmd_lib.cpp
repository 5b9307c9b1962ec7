// zeptool lib: builds data libraries with the same generator the toolkit's
// reader uses, lists them and takes members out.
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/wsave.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "toolkit/os/os.h"

static constexpr int32_t DEFAULT_SEED = 0x2A5F1C3D;

// Options shared by the sub-commands; positional arguments are returned.
struct lib_options {
    std::string password;
    int32_t seed = DEFAULT_SEED;
    zt_args rest;
    bool ok = true;
    int status = 2;  // when not ok: 2 for bad usage, 1 for a file that cannot be read
    bool json = false;
};

static lib_options parse_options(const zt_args& args) {
    lib_options o;
    if (const char* env = getenv("ZEPTOOL_PASSWORD")) o.password = env;
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        if (!options) {
            o.rest.push_back(args[i]);
        } else if (args[i] == "--") {
            options = false;
        } else if (args[i] == "--password-file" && i + 1 < args.size()) {
            std::vector<uint8_t> text;
            std::string err;
            if (!zt_readfile(args[++i], text, err)) {
                zt_fail("cannot read password file %s: %s", args[i].c_str(), err.c_str());
                o.ok = false;
                o.status = 1;
            }
            o.password.assign(text.begin(), text.end());
            o.password = o.password.substr(0, o.password.find('\n'));
        } else if (args[i] == "--json") {
            o.json = true;
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            o.seed = int32_t(strtol(args[++i].c_str(), nullptr, 0));
        } else if (args[i].rfind("--", 0) == 0) {
            zt_usage("unknown option %s", args[i].c_str());
            o.ok = false;
        } else {
            o.rest.push_back(args[i]);
        }
    }
    return o;
}

static std::string member_name(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
    for (auto& c : n) c = char(toupper(static_cast<unsigned char>(c)));
    return n;
}

static int lib_create(const lib_options& o) {
    if (o.rest.size() < 2) return zt_usage("lib create needs OUT and at least one FILE");
    if (o.password.size() > 15) return zt_fail("a password has at most 15 characters");
    byte_writer w;
    w.u8('Z');
    w.u8('L');
    w.u32le(uint32_t(o.seed));
    uint8_t pw[15];
    memset(pw, ' ', sizeof pw);
    for (size_t i = 0; i < o.password.size(); i++) pw[i] = uint8_t(toupper(static_cast<unsigned char>(o.password[i])));
    lib_scramble(pw, 15, o.seed);
    w.bytes(pw, 15);
    for (size_t i = 1; i < o.rest.size(); i++) {
        const std::string& path = o.rest[i];
        std::string name = member_name(path);
        // What the library's readers take: 1 to 12 printable ASCII characters.
        bool printable = true;
        for (unsigned char c : name) printable = printable && c >= 32 && c <= 126;
        if (name.empty() || name.size() > 12 || !printable)
            return zt_fail("%s: a member name has 1 to 12 printable ASCII characters", path.c_str());
        std::vector<uint8_t> data;
        std::string err;
        if (!zt_readfile(path, data, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
        uint8_t field[14] = {0};
        memcpy(field, name.data(), name.size());
        lib_scramble(field, 14, o.seed);
        w.u8(uint8_t(name.size()));
        w.bytes(field, 14);
        w.u32le(uint32_t(data.size()));
        w.bytes(data.data(), data.size());
    }
    return zt_writefile(o.rest[0], w.out) ? 0 : 1;
}

// Reads the file and checks that it holds a library before the toolkit's
// reader, which trusts what it is given, is set on it.
static int open_library(const std::string& path, std::vector<std::pair<std::string, uint32_t>>& members) {
    std::vector<uint8_t> data;
    std::string err;
    bool locked = false;
    if (!zt_readfile(path, data, err)) return zt_fail("cannot read %s: %s", path.c_str(), err.c_str());
    if (!zt_library_members(data, members, locked))
        return zt_fail("%s: not a data library (damaged or wrong format)", path.c_str());
    setlib(path.c_str());
    return 0;
}

static const lib_node* find_member(const std::string& name) {
    std::string upper = member_name(name);
    for (const lib_node* n = filenode ? filenode->next : nullptr; n; n = n->next)
        if (upper == n->name) return n;
    return nullptr;
}

static int lib_list(const lib_options& o) {
    if (o.rest.size() != 1) return zt_usage("lib list needs LIB");
    std::vector<std::pair<std::string, uint32_t>> members;
    if (open_library(o.rest[0], members)) return 1;
    closelibr();
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& m : members) list.push_back({{"name", m.first}, {"size", m.second}});
        printf("%s\n", zt_json_shown(nlohmann::ordered_json({{"file", o.rest[0]}, {"members", list}})
                                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
                           .c_str());
        return 0;
    }
    for (const auto& m : members) printf("%-12s %10u\n", m.first.c_str(), m.second);
    return 0;
}

static int lib_extract(const lib_options& o) {
    if (o.rest.size() != 3) return zt_usage("lib extract needs LIB NAME OUT");
    std::vector<std::pair<std::string, uint32_t>> members;
    if (open_library(o.rest[0], members)) return 1;
    if (!find_member(o.rest[1])) return zt_fail("%s: no member %s", o.rest[0].c_str(), o.rest[1].c_str());
    setpassword(o.password.c_str());
    int fd = zep_open_input(o.rest[0].c_str());
    libf = fd >= 0 ? os_fdopen(fd, "rb") : nullptr;
    readheader();
    if (libf) fclose(libf);
    libf = nullptr;
    if (!checkpassword(password)) return zt_fail("incorrect password for %s", o.rest[0].c_str());
    std::vector<uint8_t> data;
    std::string member = member_name(o.rest[1]);
    if (!zep_loadfile(member.c_str(), data)) return zt_fail("cannot read member %s", member.c_str());
    closelibr();
    return zt_writefile(o.rest[2], data) ? 0 : 1;
}

int zt_lib(const zt_args& args) {
    if (args.empty()) return zt_usage("lib needs a sub-command: create, list or extract");
    lib_options o = parse_options(zt_args(args.begin() + 1, args.end()));
    if (!o.ok) return o.status;
    if (args[0] == "create") return lib_create(o);
    if (args[0] == "list") return lib_list(o);
    if (args[0] == "extract") return lib_extract(o);
    return zt_usage("unknown lib sub-command %s", args[0].c_str());
}
