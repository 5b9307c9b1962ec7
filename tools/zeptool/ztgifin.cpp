#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztimport.h"
int zt_import_gif(zt_import_state&, const std::string& path, const std::vector<uint8_t>&, const zt_frames_options&) {
    return zt_fail("%s: GIF frames are not read yet", path.c_str());
}
