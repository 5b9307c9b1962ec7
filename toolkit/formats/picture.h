// Shared limits of the picture and sprite readers.
#pragma once
#include <cstdint>
#include "toolkit/zep5.h"

// A picture's sides must lie within 1..ZEP_MAX_PICTURE_SIDE; anything else
// is refused before memory is taken for it.
inline bool zep_picture_size_ok(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= ZEP_MAX_PICTURE_SIDE && height <= ZEP_MAX_PICTURE_SIDE;
}
