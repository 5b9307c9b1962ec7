// Reads one picture with SDL2_image, the loader many SDL games use, and
// writes what it got for the interoperability tests: a line "W H BITS", then
// for a palettised picture its 256 colours (red, green, blue, 8-bit), then
// the rows, W bytes each.  A picture SDL2_image refuses gives its error on
// standard error and status 1.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PICTURE OUT\n", argv[0]);
        return 2;
    }
    SDL_Surface* s = IMG_Load(argv[1]);
    if (!s) {
        fprintf(stderr, "%s\n", IMG_GetError());
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 2;
    const int bytes = s->format->BytesPerPixel;
    fprintf(out, "%d %d %d\n", s->w, s->h, s->format->BitsPerPixel);
    if (SDL_Palette* p = s->format->palette) {
        for (int i = 0; i < 256; i++) {
            const SDL_Color c = i < p->ncolors ? p->colors[i] : SDL_Color{0, 0, 0, 0};
            fputc(c.r, out);
            fputc(c.g, out);
            fputc(c.b, out);
        }
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) fwrite(static_cast<const char*>(s->pixels) + y * s->pitch, 1, size_t(s->w * bytes), out);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return fclose(out) == 0 ? 0 : 2;
}
