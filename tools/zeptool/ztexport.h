// Writers of whole sets that the export command calls besides its own.
#pragma once
#include <string>
#include <vector>

#include "tools/zeptool/ztani.h"
#include "tools/zeptool/ztfiles.h"

// The slots (each occupied), or with lists their frames, as an .aseprite
// file; 0, or 1 after a message.
int zt_export_ase(const zt_set& set, const std::vector<int>& slots, const std::vector<zt_list>* lists,
                  const std::string& path);
