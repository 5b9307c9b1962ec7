// zeptool convert: pictures between the toolkit's formats and PNG, one at a
// time or many into a directory, the files shared out among worker
// processes.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztcolour.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpalette.h"
#include "toolkit/os/os.h"

namespace {

struct convert_options {
    uint8_t pal[WPAL_BYTES];
    bool have_palette = false;
    bool nearest = false;
};

int convert_one(const std::string& in, const std::string& out, const convert_options& co) {
    zt_picture pic;
    if (zt_load_picture(in, pic)) return 1;
    uint8_t pal[WPAL_BYTES];
    if (co.have_palette) memcpy(pal, co.pal, sizeof pal);
    else if (pic.has_palette) memcpy(pal, pic.pal, sizeof pal);
    else zt_default_palette(pal);
    if (pic.truecolour) {
        std::vector<uint8_t> px;
        std::string err;
        if (!zt_map_truecolour(pic.rgba.data(), pic.rgba.size() / 4, pal, 0, co.nearest, px, err))
            return zt_fail("%s: %s", in.c_str(), err.c_str());
        memcpy(zt_pixels(pic.b), px.data(), px.size());
    }
    return zt_save_picture(out, pic.b, pal);
}

std::string stem_of(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// How many workers: the cores there are, no more than the files.
int workers_for(size_t files, int64_t jobs) {
    const long cores = jobs > 0 ? long(jobs) : long(os_cores());
    return int(std::min<size_t>(size_t(cores), files));
}

int convert_many(const zt_args& inputs, const std::string& format, const std::string& dir, const convert_options& co,
                 int64_t jobs) {
    std::vector<std::string> outs;
    std::set<std::string> taken;
    for (const std::string& in : inputs) {
        std::string out = dir + "/" + stem_of(in) + "." + format;
        if (!taken.insert(out).second) return zt_fail("%s and another input would both be written to %s", in.c_str(), out.c_str());
        outs.push_back(out);
    }
    os_info st;
    if (os_stat(dir.c_str(), &st) != 0) {
        if (os_make_dir(dir.c_str()) != 0) return zt_fail("cannot make directory %s: %s", dir.c_str(), strerror(errno));
    } else if (st.kind != OS_DIRECTORY) {
        return zt_fail("%s: not a directory", dir.c_str());
    }
    const int n = workers_for(inputs.size(), jobs);
    if (n == 1) {
        int status = 0;
        for (size_t i = 0; i < inputs.size(); i++) status |= convert_one(inputs[i], outs[i], co);
        return status;
    }
    // Each worker takes every n-th file; the files are independent, and
    // every worker reports its own failures.
    struct batch {
        const zt_args& inputs;
        const std::vector<std::string>& outs;
        const convert_options& co;
        int n;
    } b{inputs, outs, co, n};
    int start_error = 0;
    const int status = os_run_workers(n, [](int w, void* arg) {
        const batch& b = *static_cast<const batch*>(arg);
        int s = 0;
        for (size_t i = size_t(w); i < b.inputs.size(); i += size_t(b.n)) s |= convert_one(b.inputs[i], b.outs[i], b.co);
        return s;
    }, &b, &start_error);
    if (start_error) zt_fail("cannot start a worker: %s", strerror(start_error));
    return status;
}

}  // namespace

int zt_convert(const zt_args& given) {
    zt_args args = given;
    for (std::string& a : args) {
        if (a == "--") break;
        if (a == "-o") a = "--out";
    }
    zt_options o;
    if (zt_parse(args, {"palette", "to", "out", "jobs"}, {"nearest"}, o)) return 2;
    convert_options co;
    co.nearest = o.has("nearest");
    const bool batch = o.has("to") || o.has("out");
    if (batch && !(o.has("to") && o.has("out"))) return zt_usage("--to FORMAT and -o DIR go together");
    if (!batch && o.has("jobs")) return zt_usage("--jobs goes with --to and -o");
    int64_t jobs = 0;
    if (o.has("jobs") && !zt_number(o.value("jobs"), 1, 1024, jobs)) return zt_usage("--jobs takes a number from 1 to 1024");
    std::string format;
    if (batch) {
        if (o.pos.empty()) return zt_usage("convert --to needs at least one IN");
        format = o.value("to");
        for (char& c : format) c = char(tolower(static_cast<unsigned char>(c)));
        if (!format.empty() && format[0] == '.') format.erase(0, 1);
        if (format.empty() || !zt_picture_known("x." + format))
            return zt_usage("--to %s: not a picture format zeptool writes", o.value("to").c_str());
    } else {
        if (o.pos.size() != 2) return zt_usage("convert needs IN and OUT, or IN... --to FORMAT -o DIR");
        // IN is known by its content when it is read; OUT by its extension.
        if (!zt_picture_known(o.pos[1]))
            return zt_usage("%s: unknown picture format (by its extension)", o.pos[1].c_str());
    }
    if (o.has("palette")) {
        if (zt_load_palette(o.value("palette"), co.pal)) return 1;
        co.have_palette = true;
    }
    if (batch) return convert_many(o.pos, format, o.value("out"), co, jobs);
    return convert_one(o.pos[0], o.pos[1], co);
}
