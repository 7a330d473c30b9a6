/*
 * Keeps an Animation control moving and draws what it shows. advancePicture steps the picture
 * number in WindowState once it is due, paintActivityPicture turns that number into a place on the
 * glass's round, and msUntilNextPicture tells how long to wait before stepping again. Nothing is
 * stored here between calls, and painting leaves the animation as it was.
 */
#include "ui/x11/ActivityPicture.h"

#include "ui/Scheme.h"
#include "ui/Text.h"
#include "ui/x11/Drawing.h"

#include <algorithm>
#include <cmath>

namespace ui::x11 {

namespace {

constexpr int kActivityClip = 150;
constexpr const char* kActivityModule = "shell32.dll";

}  // namespace

bool isActivityClip(int clip, const std::string& moduleFileName) {
    const std::size_t slash = moduleFileName.find_last_of("\\/");
    const std::string base =
        slash == std::string::npos ? moduleFileName : moduleFileName.substr(slash + 1);
    return clip == kActivityClip && compareIgnoringCase(base, kActivityModule) == 0;
}

void paintActivityPicture(cairo_t* cr, int width, int height, int picture) {
    // 48 x 40 pixels, centred.
    const double left = std::floor((width - 48) / 2.0);
    const double top = std::floor((height - 40) / 2.0);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    fill(cr, kWindowBackground, 8, 4, 26, 32);
    bevel(cr, 8, 4, 26, 32, kShadow, kDarkShadow);
    for (int line = 0; line < 6; ++line) {
        fill(cr, 0x7F9DB9, 12, 9 + line * 4, line % 2 == 0 ? 18 : 14, 1);
    }
    // Picture 0 puts the glass at (34, 20); picture 4 of 16 is a quarter turn, at (24, 28).
    const double angle = 2 * M_PI * picture / kActivityPictures;
    const double cx = 24 + 10 * std::cos(angle);
    const double cy = 20 + 8 * std::sin(angle);
    cairo_set_line_width(cr, 3);
    setColour(cr, 0x5A3C1E);
    cairo_move_to(cr, cx + 5, cy + 5);
    cairo_line_to(cr, cx + 12, cy + 12);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.75, 0.88, 1.0, 0.6);
    // The path is kept so that the same circle can be outlined below.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColour(cr, 0x404040);
    cairo_stroke(cr);
    cairo_restore(cr);
}

bool advancePicture(WindowState& animation, std::chrono::steady_clock::time_point now) {
    if (!animation.playing || now < animation.nextPicture) {
        return false;
    }
    // After the last picture a negative repeatsLeft starts over without counting. Otherwise it is
    // counted down first: 2 gives one more round, 1 ends with the last picture left in place.
    if (animation.picture + 1 < kActivityPictures) {
        ++animation.picture;
    } else if (animation.repeatsLeft < 0 || --animation.repeatsLeft > 0) {
        animation.picture = 0;
    } else {
        animation.playing = false;
    }
    // Counted from now, so a late call does not set off a burst of overdue steps.
    animation.nextPicture = now + std::chrono::milliseconds(kActivityPictureMs);
    return true;
}

long long msUntilNextPicture(const WindowState& animation,
                             std::chrono::steady_clock::time_point now) {
    if (!animation.playing) {
        return -1;
    }
    return std::max<long long>(
        0,
        std::chrono::duration_cast<std::chrono::milliseconds>(animation.nextPicture - now).count());
}

}  // namespace ui::x11
