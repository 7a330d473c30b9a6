/*
 * Adds a picture to its frame's list on construction and paints its bitmap at a movable position.
 */
#include "ui/Image.h"

#include "core/Vector.h"
#include "ui/Bitmap.h"

namespace ui {

Image::Image(Frame* frame, HBITMAP bitmap) : frame_(frame), x_(0), y_(0), bitmap_(bitmap) {
    frame->images_->add(this);
}

Image::~Image() {
    // Without a list there is nothing to leave.
    if (frame_->images_ != nullptr) {
        frame_->images_->removeElement(this);
    }
    deleteBitmap(bitmap_);
}

void Image::draw(Canvas& canvas, const PaintInfo&, const Rect&) {
    canvas.drawBitmap(bitmap_, x_, y_);
}

void Image::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

}  // namespace ui
