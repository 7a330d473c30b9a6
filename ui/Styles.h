// Extra style bits of labels and edit fields, with their desktop values (callers and stored
// dialog descriptions use these numbers). On Windows they are the macros of the system's headers,
// which the public header brings; elsewhere constants of the same names and values.
#ifndef FENWIX_UI_STYLES_H
#define FENWIX_UI_STYLES_H

#include "fenwix.h"

#ifndef _WIN32
constexpr int SS_CENTER = 0x1;
constexpr int SS_RIGHT = 0x2;
constexpr int SS_NOPREFIX = 0x80;
constexpr int ES_PASSWORD = 0x20;
constexpr int ES_READONLY = 0x800;
constexpr int ES_NUMBER = 0x2000;
#endif

#endif
