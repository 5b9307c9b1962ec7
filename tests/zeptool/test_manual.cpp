// The manual page covers every command and option the tool has, and renders.
#include <regex>

#include "tests/zeptool/zt_fixtures.h"
#include "tools/zeptool/commands.h"

namespace {

TEST(ZeptoolManual, NamesEveryCommandAndOption) {
    zt_bytes src = zep_test_read(std::string(ZEP_SOURCE_DIR) + "/tools/zeptool/zeptool.1");
    const std::string page(src.begin(), src.end());
    ASSERT_FALSE(page.empty());
    for (const zt_command* c = zt_commands; c->name; c++) {
        EXPECT_NE(page.find(std::string(".BI \"") + c->name + " "), std::string::npos) << c->name;
        const std::string usage = c->usage;
        const std::regex option("--([a-z-]+)");
        for (auto m = std::sregex_iterator(usage.begin(), usage.end(), option); m != std::sregex_iterator(); ++m) {
            std::string roff = "\\-\\-" + std::regex_replace((*m)[1].str(), std::regex("-"), "\\-");
            EXPECT_NE(page.find(roff), std::string::npos) << c->name << " --" << (*m)[1];
        }
    }
}

TEST(ZeptoolManual, RendersWithoutWarnings) {
    ZEP_NEED(zep_have_program("/usr/bin/groff"), "/usr/bin/groff (groff-base)");
    zep_temp_dir d;
    auto r = zep_test_run(d.path, {"/bin/sh", "-c",
                                   std::string("/usr/bin/groff -man -Tutf8 -ww -z ") + ZEP_SOURCE_DIR + "/tools/zeptool/zeptool.1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
}

}  // namespace
