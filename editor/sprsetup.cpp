// Start-up check and report, the configuration file and the setup screen.
#include "editor/sprsetup.h"

#include "toolkit/formats/shown.h"
#include "toolkit/formats/wsave.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprfiles.h"
#include "editor/sprmain.h"
#include "editor/sprpanel.h"
#include "editor/sprres.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

int16_t set_colorlock = 0;
int16_t set_sound = 1;
int16_t set_backup = 1;

static const char CONFIG_NAME[] = "tilepad.cfg";

const char* config_path() {
    static std::string path;
    path = origpath[0] ? std::string(origpath) + "/" + CONFIG_NAME : std::string(CONFIG_NAME);
    return path.c_str();
}

int16_t find_config() {
    FILE* f = zep_fopen_input(config_path());
    if (!f) return 0;
    fclose(f);
    return 1;
}

static void readvalue(FILE* f, int16_t* v) {
    uint8_t b[2];
    if (fread(b, 1, 2, f) == 2) *v = int16_t(b[0] | (b[1] << 8));
}

void use_colour_lock(int16_t lock) {
    coloroff = lock;
    constexpr int n = int(sizeof HIGH_CONTRAST_COLOURS / sizeof HIGH_CONTRAST_COLOURS[0]);
    zep_display_substitutions(HIGH_CONTRAST_COLOURS, lock ? 0 : n);
}

void load_config() {
    FILE* f = zep_fopen_input(config_path());
    if (!f) return;
    readvalue(f, &set_colorlock);
    use_colour_lock(set_colorlock);
    readvalue(f, &set_sound);
    readvalue(f, &set_backup);
    fclose(f);
}

int16_t save_config() {
    const int16_t v[3] = {set_colorlock, set_sound, set_backup};
    uint8_t b[6];
    for (int i = 0; i < 3; i++) {
        b[2 * i] = uint8_t(v[i] & 0xFF);
        b[2 * i + 1] = uint8_t((uint16_t(v[i]) >> 8) & 0xFF);
    }
    return int16_t(zep_savefile(config_path(), b, sizeof b));
}

// ---- the setup screen ----

constexpr panel SETUP_SCREEN = makepanel(SETUP_CONTROLS, SCREEN);
constexpr int SAVE_CONFIG = controlindex(SETUP_CONTROLS, "save config"), EXIT = controlindex(SETUP_CONTROLS, "exit");

struct toggle {
    int control;  // its button in the setup screen's table
    int16_t* value;
};
static const toggle TOGGLES[3] = {{controlindex(SETUP_CONTROLS, "color lock"), &set_colorlock},
                                  {controlindex(SETUP_CONTROLS, "sound"), &set_sound},
                                  {controlindex(SETUP_CONTROLS, "create backups"), &set_backup}};

static void drawstate(const toggle& t) {
    const rect& face = SETUP_CONTROLS[t.control].face;
    wtextcolor(255);
    wtexttransparent(0);
    wouttextxy(*t.value ? SETUP_ON_X : SETUP_OFF_X, int16_t(face.y1 + SETUP_STATE_DY), nullptr,
               *t.value ? "ON" : "OFF");
}

void draw_setup() {
    wcls(0);
    wtextcolor(255);
    wtexttransparent(0);
    panel_draw(SETUP_SCREEN);
    for (const toggle& t : TOGGLES) drawstate(t);
}

void check_config() {
    for (;;) {
        // Closing the window leaves the setup screen as EXIT does; the
        // main loop then asks the quit question.
        if (zep_quit_requested) return;
        const int16_t but = mouse_read().but;
        if (!but) {
            zep_poll();
            continue;
        }
        bool done = false;
        const int k = panel_hit(SETUP_SCREEN, mouse.x, mouse.y);
        for (const toggle& t : TOGGLES) {
            if (k != t.control) continue;
            *t.value = *t.value == 0 ? 1 : 0;
            if (t.value == &set_colorlock) use_colour_lock(set_colorlock);
            moff();
            wbutt(SETUP_CONTROLS[t.control].face);
            drawstate(t);
            mon();
        }
        if (k == SAVE_CONFIG) {
            if (!save_config() && background) timedmessage("Could not write tilepad.cfg!");
            done = true;
        } else if (k == EXIT) {
            done = true;
        }
        if (but == 1) {
            noclick();
        } else {
            // Another button repeats the toggle while it is held; the poll
            // lets its release arrive.
            delay(13);
            zep_poll();
        }
        if (done) return;
    }
}

void do_setup() {
    moff();
    savescreen();
    draw_setup();
    mon();
    check_config();
    moff();
    restorescreen();
    mon();
}

// ---- the start-up report ----

// The host's pointer is reported as the driver type the system knows best.
static const int MOUSE_TYPE = 4;
static const char* const MOUSE_TYPES[] = {nullptr, "Bus mouse", "Serial mouse", "InPort mouse",
                                          "PS/2 mouse", "Hewlett-Packard mouse"};

[[noreturn]] static void haltstartup() {
    mdeinit();
    exit(1);
}

void startup_detect() {
    wsetmode(3);
    int16_t hasconfig = find_config();
    if (hasconfig) load_config();
    if (!vgadetected()) {
        zep_textprint("Sorry, but you'll require a VGA compatible monitor and card to execute\n");
        zep_textprint("this program. Please go out and buy these items (they aren't that expensive!)\n");
        zep_textprint("\n\n\nProgram execution halted.\n");
        exit(1);
    }
    zep_textprint("ZEP SPRITE EDITOR v5.0\n");
    zep_textprint("Written by the zepsprite developers; free to use, share and change.\n");
    zep_textprint("\n");
    zep_textprint("System Statistics\n=================\n");
    zep_textprint("Video:  VGA compatible card detected\n");
    zep_textprint("Mouse:  ");
    int16_t buttons = minit();
    if (buttons == 0) {
        zep_textprint("None\n\nNo mouse driver found. Please check to make sure everything is ready\n");
        zep_textprint("and try again.\n\nProgram execution halted.");
        exit(1);
    }
    zep_textprint("Microsoft compatible %d-button\n", int(buttons));
    zep_textprint("        ");
    if (MOUSE_TYPE >= 1 && MOUSE_TYPE <= 5) zep_textprint("%s", MOUSE_TYPES[MOUSE_TYPE]);
    // The report ends its line whatever the type, so that what is printed
    // later (a message on leaving) starts on a line of its own.
    if (MOUSE_TYPE != 4)
        zep_textprint(" on IRQ %d\n", 12);
    else
        zep_textprint("\n");
    // A key or a click ends the pause early.
    zep_skippable(true);
    delay(2000);
    zep_skippable(false);
    if (hasconfig) return;

    // First run: set up, save the configuration and end.
    wsetmode(3);
    zep_textprint("Before you run the ZEP Sprite Editor, you must first configure\n");
    zep_textprint("the program.  The configuration will be saved when you click\n");
    zep_textprint("on the exit or save config button, and you will be returned\n");
    zep_textprint("to the operating system.  After you have configured the\n");
    zep_textprint("program, you can alter the options again by clicking on the\n");
    zep_textprint("setup button from within the editor.\n");
    zep_textprint("\nPress any key to continue.\n");
    getch();
    vga256();
    wloadpalette(resourcepath("default.pal").c_str(), palette);
    wsetpalette(0, 255, palette);
    draw_setup();
    mon();
    check_config();
    zep_quit_requested = 0;  // the first run ends here anyway
    int16_t saved = save_config();
    wsetmode(3);
    if (!saved) zep_textprint("Could not write %s: the settings were not kept.\n\n", zep_shown(config_path()).c_str());
    zep_textprint("Now that you've configured the ZEP Sprite Editor, run the\n");
    zep_textprint("program again for these settings to take effect.\n\n");
    haltstartup();
}
