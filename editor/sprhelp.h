// Online help: the help pointer, topics for the tool buttons and the areas
// of the editor screen, the topic viewer and the paged topic index, all
// read from the text file "sprite.hlp".
#pragma once
#include <cstdint>

#include "editor/sprlayout.h"

constexpr const char* HELP_FILE = "sprite.hlp";
constexpr int HELP_LINE = 49;         // characters of a topic line kept
constexpr int HELP_TITLES = 100;      // titles the index holds
constexpr int HELP_PAGE_TITLES = 18;  // titles on one index page
constexpr int HELP_PAGE_ROWS = 21;    // text rows on one page of a topic
constexpr int16_t HELP_INDEX = -1;    // what a click on the help button asks for

// 16 screen-mask words, then 16 cursor-mask words; hot spot (0, 0).
extern const uint16_t helpcursor[32];
// Area i of the editor screen (HELP_AREA_RECTS) leads to topic
// HELP_AREA_TOPIC + i; the right-button colour box leads to the left one's.
constexpr int16_t HELP_AREA_TOPIC = 61;
constexpr int16_t HELP_RIGHT_BOX_TOPIC = 63;

// Help mode: the next click says what help is wanted.
void onlinehelp();
// Shows topic number topic, page by page.
void helptopic(int16_t topic);
// The index of all topics, 18 titles a page.
void showtopics();

// What a left click at (x, y) asks for with the tool bank shown: fills
// topics with HELP_INDEX or with the topics to show, in order, and returns
// how many (0 when the click is on no help target).
int16_t helptargets(int16_t x, int16_t y, int16_t bank, int16_t topics[HELP_AREAS + 1]);
// Reads the titles (first line of each topic, end of line as a space) of
// the help file at path, at most HELP_TITLES; -1 when it cannot be opened.
int16_t helptitles(const char* path, char titles[HELP_TITLES][HELP_LINE + 2]);
