// Bitmap handles of the public interface on the X11 host: each handle is one reference to a cairo
// image surface, decoded from PNG. Any thread.
#ifndef FENWIX_UI_X11_BITMAP_H
#define FENWIX_UI_X11_BITMAP_H

#include "fenwix.h"

#include <cairo.h>

namespace ui::x11 {

cairo_surface_t* bitmapSurface(HBITMAP bitmap);

}  // namespace ui::x11

#endif
