// The toolkit's input-poll hook.
#include "toolkit/winput.h"

#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/zep5.h"

ZEP_MODULE_ID("winput");

static zep_input_reader reader = zep_default_input;

void zep_default_input(int16_t* x, int16_t* y, int16_t* buttons) {
    zep_poll();
    const mouse_rec m = mouse_read();
    *x = m.x;
    *y = m.y;
    *buttons = m.but;
}

void zep_set_input_reader(zep_input_reader r) { reader = r ? r : zep_default_input; }

zep_input_reader zep_get_input_reader() { return reader; }

void zep_read_input(int16_t* x, int16_t* y, int16_t* buttons) { reader(x, y, buttons); }
