// A picture drawn on a frame's client area, under the frame's own painting. The picture is a
// bitmap handle of the public interface (ui/Bitmap.h); decoding it and drawing it is the
// host's business.
#ifndef FENWIX_UI_IMAGE_H
#define FENWIX_UI_IMAGE_H

#include "core/Object.h"
#include "ui/Frame.h"

namespace ui {

// Created and released on the frame's thread (in its handlers), which is also the thread that
// draws it. The frame's image list holds a reference, so an Image lives until its frame is
// destroyed; its creator releases its own reference when done with it.
class Image : public core::Object {
public:
    // Takes ownership of bitmap (null draws nothing) and adds itself to the frame's list, at 0, 0.
    Image(Frame* frame, HBITMAP bitmap);
    ~Image() override;

    // Draws the bitmap at its position in its own size; paint and client are not used.
    virtual void draw(Canvas& canvas, const PaintInfo& paint, const Rect& client);
    virtual void setPosition(int x, int y);

private:
    Frame* frame_;
    int x_;
    int y_;
    HBITMAP bitmap_;
};

}  // namespace ui

#endif
