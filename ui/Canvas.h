// What a frame's paint handler draws on: the few drawing operations the toolkit's frames need,
// carried out by the host on its own drawing surface (an off-screen picture shown whole once the
// paint is done). Coordinates are client-area pixels.
//
// A canvas exists only during one paint, on the frame's thread; a handler must not keep it. It
// is no general drawing library: no text, no clipping, no transformations.
#ifndef FENWIX_UI_CANVAS_H
#define FENWIX_UI_CANVAS_H

#include "fenwix.h"

namespace ui {

class Canvas {
public:
    virtual ~Canvas() = default;

    // The colour of what is filled or stroked next, each component from 0 to 1.
    virtual void setColour(double red, double green, double blue) = 0;
    virtual void setLineWidth(double width) = 0;
    // Path building: a new line's start, a straight line to a point, a whole circle.
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void circle(double centreX, double centreY, double radius) = 0;
    // Fills the path; keepPath: it stays for a stroke after, else it is cleared.
    virtual void fill(bool keepPath) = 0;
    // Strokes the path with the line width and clears it.
    virtual void stroke() = 0;
    // Draws bitmap (null: nothing) with its top left corner at x, y, in its own size.
    virtual void drawBitmap(HBITMAP bitmap, int x, int y) = 0;
};

}  // namespace ui

#endif
