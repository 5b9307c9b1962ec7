// Core module: shared types live in zep5.h; this unit carries the record.
#include "toolkit/zep5.h"

ZEP_MODULE_ID("zep5");
