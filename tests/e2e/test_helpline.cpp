// The line of help the editor gives its host (a window's title, a page's
// status line): the current tool and what the next click does, with the
// modes that change it, read from the scripted host's log.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/test_pics_support.h"

namespace {

using namespace pics;

class HelpLine : public editor_dir_test {
protected:
    std::vector<std::string> lines(const std::string& script) {
        const std::string sp = dir.file(".script");
        std::ofstream(sp) << script;
        const auto r = zep_test_run(dir.path, {zep_test_binary("zepsprite")},
                                    {"ZEP_HOST=headless", "ZEP_SCRIPT=" + sp, "ZEP_HEADLESS_LOG=" + dir.file("log.txt"),
                                     "XDG_STATE_HOME=" + dir.path + "/.state"});
        EXPECT_EQ(r.status, 3) << r.errors;
        std::vector<std::string> out;
        std::ifstream in(dir.file("log.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("status ", 0) == 0) out.push_back(line.substr(7));
        return out;
    }
};

uint8_t stripes(int x, int) { return uint8_t(x % 7 + 1); }

TEST_F(HelpLine, NamesTheToolAndWhatTheNextClickDoes) {
    zep_test_write(dir.file("pic.blk"), blkfile(400, 300, stripes));
    const std::string pencil = "Pencil: click or drag in the grid to draw",
                      line = "Line: drag in the grid from one end to the other",
                      bank = "The second bank of tools: choose one";
    const struct {
        const char* what;
        std::string script;
        std::string shown;  // a line the host is given on the way
        std::string last;   // the line it is left with
    } cases[] = {
        {"at the start", "frames 3\n", pencil, pencil},
        {"a tool chosen", "frames 3\n" + tool(TOOL_LINE) + "frames 2\n", line, line},
        {"the grid grab dialog", "frames 3\n" + slot(10) + bankswitch + tool(TOOL_GRID_GRAB) + "frames 2\n" +
             field(hitof(GRID_CONTROLS, "columns"), "4") + field(hitof(GRID_CONTROLS, "rows"), "2") + "frames 2\n",
         "Grid grab into slots 10-17", "Grid grab into slots 10-17"},
        {"the grid grab left", "frames 3\n" + bankswitch + tool(TOOL_GRID_GRAB) + click(GRID_CONTROLS, "exit") +
             "frames 2\n",
         "Grid grab into slots 0-239", bank},
        {"help mode", "frames 3\n" + help + "frames 2\n", "Help: click a tool, or ? again for the index",
         "Help: click a tool, or ? again for the index"},
        {"help mode left", "frames 3\n" + help + "frames 2\nclick 160 100 right\nframes 2\n",
         "Help: click a tool, or ? again for the index", pencil},
        {"placing a picture", "frames 3\n" + loadpic(BLK, "pic.blk") + "frames 2\n",
         "Placing the picture: right button or a key ends", "Placing the picture: right button or a key ends"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> got = lines(c.script);
        ASSERT_FALSE(got.empty()) << c.what << ": no line given";
        bool shown = false;
        for (const std::string& l : got) shown |= l == c.shown;
        EXPECT_TRUE(shown) << c.what << ": never given \"" << c.shown << "\"";
        EXPECT_EQ(got.back(), c.last) << c.what;
        // A line goes to the host only when it changes.
        for (size_t i = 1; i < got.size(); i++) EXPECT_NE(got[i], got[i - 1]) << c.what << ": given twice";
    }
}

}  // namespace
