// Polygon filling: the scan polygon (any outline, even-odd rule) and the
// textured polygon (convex outlines, texture sampled by linear walks).
// Steps are 8.8 fixed point.
#pragma once
#include <cstdint>

#include "toolkit/zep5.h"

// A polygon point: surface position x, y and texture position u, v (the
// scan polygon ignores u, v).  Arrays of points are closed from the last
// point back to the first.
struct polypoint {
    int16_t x, y, u, v;
};

// Per-row crossing lists of a scan-converted outline.  counts[r] is the size
// of row r's list in bytes (2 per crossing), 0 for an empty row.  nrows is
// the number of entries of both arrays, kept so that drawing and releasing
// never depend on the row tables being the same size later.
struct scanpoly {
    int16_t** rows;
    uint16_t* counts;
    int16_t nrows;
};

// Horizontal-run routine for wdraw_scanpoly, called as (x1, x2, y) like whline.
typedef void (*polyhline)(int x1, int x2, int y);

// Row tables, polygon_buffer_size entries each.
extern int16_t polygon_buffer_size;
extern int16_t* pstartx;      // x of a row's first crossing, -16000 for none
extern int16_t* pinten1;      // u at that crossing
extern int16_t* pinten2;      // v at that crossing
extern int16_t* pendx;        // x of the row's last further crossing, -16000 for none
extern int16_t* polyx2;       // u at that crossing
extern int16_t* polyy2;       // v at that crossing
extern int16_t* pinit_array;  // all -16000

// Texture span state of the textured filler.
extern block zeptexture;
extern int32_t xwhole, ywhole;    // whole texel steps per pixel
extern uint8_t xpart, ypart;      // fractional steps, 1/256 texel
extern int32_t xincone, yincone;  // pointer carries: +-1, +-texture width

void winitpoly(int16_t rows);
void wdeinitpoly();

void wscan_convertpoly(const polypoint* points, int16_t count, scanpoly* poly);
// Fills between crossing pairs at the given offset; run = nullptr uses whline.
void wdraw_scanpoly(int16_t xoff, int16_t yoff, const scanpoly* poly, polyhline run);
void wfree_scanpoly(scanpoly* poly);

// One row of a textured polygon: x1 to x2 (clipped to the clip's columns)
// on the row, texture coordinates (us, vs) to (ue, ve) across it, from
// zeptexture, with the method of wtexturedpoly.
void wtextline(int32_t x1, int32_t x2, int32_t row, int32_t us, int32_t vs, int32_t ue, int32_t ve, int16_t method);

// Fills the convex polygon with texels of texture; method 0 copies every
// texel, any other value skips texels of colour 0.
void wtexturedpoly(const polypoint* points, int16_t count, int16_t xoff, int16_t yoff, block texture,
                   int16_t method);
