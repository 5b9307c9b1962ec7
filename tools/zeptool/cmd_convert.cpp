// zeptool convert: pictures between the toolkit's formats and PNG, one at a
// time or many into a directory on worker threads that take the files from
// one shared queue, so a few big pictures among many small ones keep every
// worker busy.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>

#include "toolkit/formats/wsave.h"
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

// Loads in and maps it to the palette it is written with: 0, or 1 after a
// message.
int load_for_output(const std::string& in, const convert_options& co, zt_picture& pic, uint8_t* pal) {
    if (zt_load_picture(in, pic)) return 1;
    if (co.have_palette) memcpy(pal, co.pal, WPAL_BYTES);
    else if (pic.has_palette) memcpy(pal, pic.pal, WPAL_BYTES);
    else zt_default_palette(pal);
    if (pic.truecolour) {
        std::vector<uint8_t> px;
        std::string err;
        if (!zt_map_truecolour(pic.rgba.data(), pic.rgba.size() / 4, pal, 0, co.nearest, px, err))
            return zt_fail("%s: %s", in.c_str(), err.c_str());
        memcpy(zt_pixels(pic.b), px.data(), px.size());
    }
    return 0;
}

int convert_one(const std::string& in, const std::string& out, const convert_options& co) {
    zt_picture pic;
    uint8_t pal[WPAL_BYTES];
    if (load_for_output(in, co, pic, pal)) return 1;
    return zt_save_picture(out, pic.b, pal);
}

std::string stem_of(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// How many workers: one a core (measured the fastest, 10,000 small pictures
// on tmpfs and on ext4, against 4 and 8), no more than the files.
int workers_for(size_t files, int64_t jobs) {
    const long cores = jobs > 0 ? long(jobs) : long(os_cores());
    return int(std::max<size_t>(1, std::min<size_t>(size_t(cores), files)));
}

struct batch_run {
    const zt_args& inputs;
    const std::vector<std::string>& leaves;
    const std::string& dir;
    const convert_options& co;
    zep_save_batch* saves;
    std::atomic<size_t> next{0};
    std::atomic<int> status{0};
};

// One worker: takes the next file from the shared queue until none is left.
void batch_worker(batch_run* r) {
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t i = r->next.fetch_add(1);
        if (i >= r->inputs.size()) return;
        const std::string out = r->dir + "/" + r->leaves[i];
        zt_picture pic;
        uint8_t pal[WPAL_BYTES];
        if (load_for_output(r->inputs[i], r->co, pic, pal) || zt_encode_picture(out, pic.b, pal, bytes)) {
            r->status = 1;
            continue;
        }
        if (!zep_batch_save(r->saves, r->leaves[i].c_str(), bytes.data(), bytes.size())) {
            const char* why = zep_savefile_reason();
            zt_fail("cannot write %s: %s", out.c_str(), *why ? why : "write failed");
            r->status = 1;
        }
    }
}

int convert_many(const zt_args& inputs, const std::string& format, const std::string& dir, const convert_options& co,
                 int64_t jobs) {
    std::vector<std::string> leaves;
    std::set<std::string> taken;
    for (const std::string& in : inputs) {
        std::string leaf = stem_of(in) + "." + format;
        if (!taken.insert(leaf).second)
            return zt_fail("%s and another input would both be written to %s", in.c_str(), (dir + "/" + leaf).c_str());
        leaves.push_back(leaf);
    }
    os_info st;
    if (os_stat(dir.c_str(), &st) != 0) {
        if (os_make_dir(dir.c_str()) != 0) return zt_fail("cannot make directory %s: %s", dir.c_str(), strerror(errno));
    } else if (st.kind != OS_DIRECTORY) {
        return zt_fail("%s: not a directory", dir.c_str());
    }
    std::string why;
    const int n = workers_for(inputs.size(), jobs);
    zep_save_batch* saves = zep_batch_begin(dir.c_str(), leaves, why, n);
    if (!saves) return zt_fail("cannot open directory %s: %s", dir.c_str(), why.c_str());
    batch_run run{inputs, leaves, dir, co, saves};
    std::vector<std::thread> threads;
    for (int k = 1; k < n; k++) {
        try {
            threads.emplace_back(batch_worker, &run);
        } catch (const std::system_error&) {
            break;  // the workers already started, and this thread, do the rest
        }
    }
    batch_worker(&run);
    for (std::thread& t : threads) t.join();
    for (const zep_batch_failure& f : zep_batch_end(saves)) {
        zt_fail("cannot write %s: %s", (dir + "/" + f.leaf).c_str(), f.why.c_str());
        run.status = 1;
    }
    return run.status;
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
