// What the screenshot tests expect differently of each host: the X11 host paints with its own
// scheme and draws the one clip it knows itself; on Windows the system paints in its colours and
// the clips are those of its shell module.
#ifndef FENWIX_TESTS_UI_HOST_LOOK_H
#define FENWIX_TESTS_UI_HOST_LOOK_H

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include "ui/Scheme.h"
#include "ui/x11/ActivityPicture.h"
#endif

namespace fenwix_test {

// The colour of a frame's empty client area and of the prompt, 0xRRGGBB.
inline std::uint32_t faceColour() {
#ifdef _WIN32
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return static_cast<std::uint32_t>(GetRValue(face)) << 16 |
           static_cast<std::uint32_t>(GetGValue(face)) << 8 | GetBValue(face);
#else
    return ui::kButtonFace;
#endif
}

// Whether an animation of this clip of "shell32.dll" has pictures to show.
inline bool shellHasClip(int clip) {
#ifdef _WIN32
    HMODULE shell = LoadLibraryExA("shell32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const bool has =
        shell != nullptr && FindResourceA(shell, MAKEINTRESOURCEA(clip), "AVI") != nullptr;
    if (shell != nullptr) {
        FreeLibrary(shell);
    }
    return has;
#else
    return ui::x11::isActivityClip(clip, "shell32.dll");
#endif
}

}  // namespace fenwix_test

#endif
