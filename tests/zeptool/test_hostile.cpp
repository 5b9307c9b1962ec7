// Inputs made to hurt: atlases and sheets asking for more memory than a set
// can hold, text palettes of nothing but line ends, pictures of millions of
// colours, memory running out, file names that look like options, names XML
// cannot hold and text that a terminal would obey.
#include <algorithm>
#include <fstream>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/ztcolour.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;  // memory figures and limits mean other things there
#else
constexpr bool SANITIZED = false;
#endif

// A side x side palettised sheet of colour 1.
void write_flat_sheet(const zep_temp_dir& d, int side) {
    const zt_bytes px(size_t(side) * size_t(side), 1);
    zt_bytes png;
    std::string err;
    ASSERT_TRUE(zt_png_encode(px.data(), side, side, zt_test_palette().data(), 256, false, png, err)) << err;
    zep_test_write(d.file("s.png"), png);
}

std::string frames_json(int count, const std::string& frame) {
    std::string s = "{\"frames\": {";
    for (int i = 0; i < count; i++) s += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + frame;
    return s + "}}";
}

TEST(ZeptoolHostile, AnAtlasCannotAskForASetLargerThanTheReadersTake) {
    struct {
        const char* what;
        int sheet;  // side of the sheet
        std::string atlas;
        const char* message;
    } cases[] = {
        {"8 trimmed frames of 16384x16384 sprites from a small sheet", 16,
         frames_json(8, R"({"frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "trimmed": true,
                            "spriteSourceSize": {"x": 0, "y": 0, "w": 2, "h": 2},
                            "sourceSize": {"w": 16384, "h": 16384}})"),
         "with frame \"1\" the set would pass 512 MB"},
        {"a trimmed frame of a sprite larger than sprites are", 16,
         frames_json(1, R"({"frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "trimmed": true,
                            "spriteSourceSize": {"x": 0, "y": 0, "w": 2, "h": 2},
                            "sourceSize": {"w": 16385, "h": 2}})"),
         "frame \"0\" would be a 16385x2 sprite; sprites are at most 16384x16384"},
        {"9 frames of a whole 8192x8192 sheet", 8192,
         frames_json(9, R"({"frame": {"x": 0, "y": 0, "w": 8192, "h": 8192}})"), "with slot 7 the set would pass 512 MB"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_flat_sheet(d, c.sheet);
        std::ofstream(d.file("s.json")) << c.atlas;
        auto r = zt_run(d, {"import", "o.spr", "--sheet", "s.png"});
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_FALSE(std::ifstream(d.file("o.spr")).good()) << c.what;
        // Refused before the sprites took the memory: the sheet and one
        // sprite at most.
        if (!SANITIZED) {
            EXPECT_LT(r.peak_kb, 700L * 1024) << c.what;
        }
    }
}

// A GIF's header gives the screen's size; a file with no image in it is
// refused without making that screen.
TEST(ZeptoolHostile, AGifScreenIsMadeOnlyForAnImage) {
    auto gif = [](const std::string& body) {
        std::string g = "GIF89a";
        g += {char(0x88), char(0x13), char(0x88), char(0x13), 0, 0, 0};  // 5000x5000, no colour table
        return g + body + ";";
    };
    const zt_bytes found = zep_test_read(std::string(ZEP_SOURCE_DIR) + "/tests/fixtures/gif/screen-without-image.hex");
    ASSERT_FALSE(found.empty());
    const struct {
        const char* what;
        std::string name, file;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"a screen and nothing on it", "g.gif", gif(""), {"convert", "g.gif", "o.png"}, "not a readable GIF: no frames"},
        {"a screen with a graphics control and a comment", "g.gif",
         gif(std::string("!\xf9\x04\x00\x0a\x00\x00\x00", 8) + std::string("!\xfe\x02hi\x00", 6)),
         {"convert", "g.gif", "o.png"}, "not a readable GIF: no frames"},
        // Found by the palette fuzzer: a 12336x1542 screen in a file named as a
        // text palette, then records that are not.
        {"a screen, then damage, read as a palette", "p.hex", std::string(found.begin(), found.end()),
         {"palette", "p.hex", "o.hex"}, "not a readable GIF: Wrong record type"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zep_test_write(d.file(c.name), zt_bytes(c.file.begin(), c.file.end()));
        auto r = zt_run(d, c.args);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
        // The screen would be 76 to 125 MB.
        if (!SANITIZED) {
            EXPECT_LT(r.peak_kb, 40L * 1024) << c.what;
        }
    }
}

// An .aseprite cel says its size; its pixels are made only when the file's
// bytes can fill them.  Found by the fuzzer: 2 KB of compressed cel that
// claimed 237 MB.
TEST(ZeptoolHostile, AnAsepriteCelIsMadeOnlyWhenTheFileCanFillIt) {
    const zt_bytes found =
        zep_test_read(std::string(ZEP_SOURCE_DIR) + "/tests/fixtures/ase/cel-larger-than-its-bytes.aseprite");
    ASSERT_FALSE(found.empty());
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"described", {"info", "c.aseprite"}},
        {"imported", {"import", "o.spr", "c.aseprite"}},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zep_test_write(d.file("c.aseprite"), found);
        auto r = zt_run(d, c.args);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("a cel's compressed pixels are damaged or cut short"), std::string::npos)
            << c.what << ": " << r.errors;
        if (!SANITIZED) {
            EXPECT_LT(r.peak_kb, 40L * 1024) << c.what;
        }
    }
}

TEST(ZeptoolHostile, TextPalettesAreReadInMemoryOfTheFilesSize) {
    struct {
        const char* what;
        const char* name;
        std::string head, tail;
        int status;
    } cases[] = {
        {"a .gpl of 40 million line ends and one colour", "p.gpl", "GIMP Palette\n", "1 2 3\n", 0},
        {"a .hex of 40 million line ends", "p.hex", "", "", 1},
        {"a JASC-PAL whose colour lines are all missing", "p.pal", "JASC-PAL\n0100\n256\n", "", 1},
        {"a .txt of one 40 MB comment line", "p.txt", ";", "\nFF010203\n", 0},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        {
            std::ofstream out(d.file(c.name), std::ios::binary);
            out << c.head;
            const std::string filler(1 << 20, c.name == std::string("p.txt") ? 'x' : '\n');
            for (int i = 0; i < 40; i++) out << filler;
            out << c.tail;
        }
        auto r = zt_run(d, {"palette", c.name, "out.hex"});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        // The file is read whole (40 MB); the lines cost nothing more.
        if (!SANITIZED) {
            EXPECT_LT(r.peak_kb, 100L * 1024) << c.what;
        }
    }
}

// The mapping as a colour at a time: the exact colour from first_opaque
// on (or 0 when only it matches), else the nearest by 6-bit components.
uint8_t reference_index(const uint8_t* p, const uint8_t* pal6, int first_opaque) {
    if (p[3] < 128) return 0;
    int found = -1;
    for (int j = 255; j >= 0; j--) {
        const uint8_t* e = pal6 + j * 3;
        if (zt_to8(e[0]) == p[0] && zt_to8(e[1]) == p[1] && zt_to8(e[2]) == p[2] && (j >= first_opaque || found < 0))
            found = j;
    }
    if (found >= 0) return uint8_t(found);
    int best = 1 << 30, index = first_opaque;
    for (int j = first_opaque; j < 256; j++) {
        const uint8_t* t = pal6 + j * 3;
        const int dist = abs(zt_to6(p[0]) - t[0]) + abs(zt_to6(p[1]) - t[1]) + abs(zt_to6(p[2]) - t[2]);
        if (dist < best) best = dist, index = j;
    }
    return uint8_t(index);
}

TEST(ZeptoolHostile, NearestColoursComeFromTheTableAsOneByOne) {
    // Every colour near the palette's, exact ones and those one step off in
    // 8 bits (the same 6-bit colour), and random ones.
    const zt_bytes pal = zt_test_palette();
    zt_bytes rgba;
    for (int j = 0; j < 256; j++)
        for (int off : {0, 1, 2, 3}) {
            const uint8_t* e = &pal[size_t(j) * 3];
            rgba.insert(rgba.end(), {uint8_t(zt_to8(e[0]) ^ off), zt_to8(e[1]), zt_to8(e[2]), 255});
        }
    uint32_t seed = 7;
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1103515245u + 12345u;
        rgba.insert(rgba.end(), {uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24), uint8_t(seed)});
    }
    const size_t n = rgba.size() / 4;
    for (int first : {0, 1}) {
        std::vector<uint8_t> got;
        std::string err;
        ASSERT_TRUE(zt_map_truecolour(rgba.data(), n, pal.data(), first, true, got, err));
        for (size_t i = 0; i < n; i++)
            ASSERT_EQ(int(got[i]), int(reference_index(&rgba[i * 4], pal.data(), first)))
                << "first opaque " << first << ", pixel " << i;
    }
}

TEST(ZeptoolHostile, APictureOfEveryColourCostsItsPixelsNotItsColours) {
    zep_temp_dir d;
    zt_bytes rgb(size_t(4096) * 4096 * 3);
    for (size_t i = 0; i < size_t(4096) * 4096; i++) {
        rgb[i * 3] = uint8_t(i >> 16);
        rgb[i * 3 + 1] = uint8_t(i >> 8);
        rgb[i * 3 + 2] = uint8_t(i);
    }
    zt_write_simple_png(d.file("all.png"), PNG_FORMAT_RGB, rgb, 4096, 4096);
    rgb = zt_bytes();
    struct {
        const char* what;
        std::vector<std::string> extra;
        int status;
        const char* message;
    } cases[] = {
        {"refused at the 257th colour", {}, 1, "all.png: more than 256 colours, so some are not in the palette"},
        {"every colour to its nearest", {"--nearest"}, 0, ""},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = {"convert", "all.png", "o.pcx"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = zt_run(d, args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
        // The pixels in four bytes, their indices and the picture: about
        // 100 MB, where a map of every colour took a gigabyte.
        if (!SANITIZED) {
            EXPECT_LT(r.peak_kb, 300L * 1024) << c.what;
        }
    }
}

TEST(ZeptoolHostile, RunningOutOfMemorySaysSoAndFails) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizer's allocator reports and aborts by itself";
    zep_temp_dir d;
    zt_write_simple_png(d.file("big.png"), PNG_FORMAT_GRAY, zt_bytes(size_t(8192) * 8192, 200), 8192, 8192);
    // 256 MB of pixels in four bytes cannot be had within 300 MB of
    // address space.
    auto r = zep_test_run(d.path, {"/usr/bin/prlimit", "--as=314572800", "--", zep_test_binary("zeptool"), "convert",
                                   "big.png", "o.pcx", "--nearest"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("zeptool: out of memory"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("o.pcx")).good());
}

TEST(ZeptoolHostile, AfterTwoDashesEveryArgumentIsAFile) {
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* output;   // a file that must then exist, or ""
        const char* message;  // on standard error, or ""
    } cases[] = {
        {"-h and --help after -- are members of a library",
         {"lib", "create", "l.dat", "--", "-h", "--help", "-o"}, 0, "l.dat", ""},
        {"-h after -- is a file info describes", {"info", "--", "-h"}, 0, "", ""},
        {"-o after -- is a file, not the output directory",
         {"convert", "--to", "png", "-o", "out", "--", "-o"}, 0, "out/-o.png", ""},
        {"--help after -- is a file (a picture known by its content), so help is not shown",
         {"convert", "--to", "png", "-o", "out", "--", "p.pcx", "--help"}, 0, "out/--help.png", ""},
        {"before -- the options still work", {"convert", "--to", "png", "-o", "out", "p.pcx"}, 0, "out/p.png", ""},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zt_write_good_inputs(d);
        for (const char* n : {"-h", "--help", "-o"}) zep_test_write(d.file(n), zep_test_read(d.file("p.pcx")));
        auto r = zt_run(d, c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        EXPECT_EQ(r.output.find("usage:"), std::string::npos) << c.what;
        if (*c.output) {
            EXPECT_TRUE(std::ifstream(d.file(c.output)).good()) << c.what;
        }
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
    }
    zep_temp_dir d;
    zt_write_good_inputs(d);
    for (const char* n : {"-h", "--help", "-o"}) zep_test_write(d.file(n), {'x'});
    ASSERT_EQ(zt_run(d, {"lib", "create", "l.dat", "--", "-h", "--help", "-o"}).status, 0);
    auto r = zt_run(d, {"lib", "list", "l.dat"});
    for (const char* m : {"-H", "--HELP", "-O"}) EXPECT_NE(r.output.find(m), std::string::npos) << m << ": " << r.output;
}

TEST(ZeptoolHostile, TheTilesetHoldsAnyNameAsWellFormedXml) {
    ZT_NEED_PILLOW();  // Debian's Python, for its XML parser
    const std::string amps(100, '&');
    struct {
        const char* what;
        std::string stem;
        std::string name;  // the name as the XML parser gives it back
    } cases[] = {
        {"control characters and a byte that is not UTF-8", "a\x01\x1b" "b\xff" "c\tz",
         "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\tz"},
        {"a name of 500 escaped bytes", amps + "<\"x\">", amps + "<\"x\">"},
        {"UTF-8 letters stay", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zt_write_good_inputs(d);
        auto r = zt_run(d, {"export", "set.spr", c.stem + ".png", "--sheet", "--tsx", "t.tsx"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        std::ofstream(d.file("want.bin"), std::ios::binary) << c.name;
        r = zep_test_run(d.path, {"/usr/bin/python3", "-c",
                                  "import xml.etree.ElementTree as ET\n"
                                  "t = ET.parse('t.tsx').getroot()\n"
                                  "want = open('want.bin', 'rb').read().decode('utf-8')\n"
                                  "assert t.get('name') == want, (t.get('name'), want)\n"
                                  "assert t.find('image').get('source') == want + '.png'\n"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
    }
}

TEST(ZeptoolHostile, TextFromFilesReachesTheTerminalEscaped) {
    zep_temp_dir d;
    zt_write_good_inputs(d);
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "s.png", "--sheet"}).status, 0);
    // A frame name that would set the terminal's title and clear the screen.
    std::ofstream(d.file("s.json")) << "{\"frames\": {\"\\u001b]0;owned\\u0007\\u001b[2J\\u009b1m\": "
                                       "{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}, \"rotated\": true}}}";
    const std::string odd = "n\x1b[2J\xff.pcx";
    zep_test_write(d.file(odd), zep_test_read(d.file("p.pcx")));
    zep_test_write(d.file("m\x1b[2J.bmp"), zep_test_read(d.file("p.pcx")));  // named unlike its content
    const std::string c1 = "q\xc2\x9b\x7f.pcx";  // a C1 control and DEL, which JSON strings may hold raw
    zep_test_write(d.file(c1), zep_test_read(d.file("p.pcx")));
    struct {
        const char* what;
        std::vector<std::string> args;
        bool to_stdout;
        const char* shown;
    } cases[] = {
        {"a frame name in an error", {"import", "o.spr", "--sheet", "s.png"}, false,
         "\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b1m"},
        {"a file name in an error", {"convert", "p.pcx", "nodir/" + odd}, false, "nodir/n\\x1b[2J\\xff.pcx"},
        {"a file name described", {"info", odd}, true, "n\\x1b[2J\\xff.pcx: PCX picture"},
        {"an unknown command", {"\x1b[2Jx"}, false, "unknown command '\\x1b[2Jx'"},
        {"a warning naming a file", {"convert", "m\x1b[2J.bmp", "o.png"}, false,
         "warning: m\\x1b[2J.bmp: its content is PCX"},
        {"a file name in JSON", {"info", "--json", c1}, true, "\"file\":\"q\\u009b\\u007f.pcx\""},
        {"a member name the library cannot hold", {"lib", "create", "l.dat", odd}, false,
         "n\\x1b[2J\\xff.pcx: a member name has 1 to 12 printable ASCII characters"},
    };
    for (auto& c : cases) {
        auto r = zt_run(d, c.args);
        const std::string& text = c.to_stdout ? r.output : r.errors;
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.what << ": " << text;
        for (const std::string* s : {&r.output, &r.errors})
            for (unsigned char ch : *s) {
                EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch != 127 && ch != 0xff && ch != 0x9b)) << c.what << ": byte " << int(ch);
            }
    }
}

}  // namespace
