// The toolkit's built-in activity clip: a sheet of paper with a magnifying glass circling over
// it, drawn with cairo, and the stepping of an Animation control through its pictures. On the
// frame's thread.
#ifndef FENWIX_UI_X11_ACTIVITY_PICTURE_H
#define FENWIX_UI_X11_ACTIVITY_PICTURE_H

#include "ui/WindowState.h"

#include <cairo.h>

#include <chrono>
#include <string>

namespace ui::x11 {

// Whether clip number clip of the module moduleFileName is the one this picture stands for: clip
// 150 of "shell32.dll", the module named with or without a folder, in any case.
bool isActivityClip(int clip, const std::string& moduleFileName);

// The number of pictures of the clip, and the time each is shown.
constexpr int kActivityPictures = 16;
constexpr int kActivityPictureMs = 80;

// Draws picture number picture of the clip centred in a width x height area.
void paintActivityPicture(cairo_t* cr, int width, int height, int picture);

// Moves a playing animation on to its next picture when that is due, ending it after its last
// repeat. True when the picture changed (it needs drawing again).
bool advancePicture(WindowState& animation, std::chrono::steady_clock::time_point now);
// Milliseconds until the animation's next picture is due (0 when it is already), or -1 when it
// is not playing.
long long msUntilNextPicture(const WindowState& animation,
                             std::chrono::steady_clock::time_point now);

}  // namespace ui::x11

#endif
