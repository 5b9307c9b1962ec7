// Stand-ins for tools and commands that later modules provide.
#include "editor/sprlater.h"

#include "editor/sprmacro.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

