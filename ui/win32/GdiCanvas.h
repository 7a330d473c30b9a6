// The Canvas of a frame's paint on the Win32 host: GDI on the paint's device context. A path is
// kept as its pieces, so that it can be filled and then stroked as the toolkit's drawing asks.
// During one paint, on the frame's thread.
#ifndef FENWIX_UI_WIN32_GDI_CANVAS_H
#define FENWIX_UI_WIN32_GDI_CANVAS_H

#include "ui/Canvas.h"

#include <windows.h>

#include <vector>

namespace ui::win32 {

class GdiCanvas final : public Canvas {
public:
    explicit GdiCanvas(HDC dc) : dc_(dc) {}

    void setColour(double red, double green, double blue) override;
    void setLineWidth(double width) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void circle(double centreX, double centreY, double radius) override;
    void fill(bool keepPath) override;
    void stroke() override;
    void drawBitmap(HBITMAP bitmap, int x, int y) override;

private:
    struct Piece {
        enum class Kind { Move, Line, Circle } kind;
        double x, y, radius;
    };

    // Builds the kept pieces as the context's current path.
    void tracePath();

    HDC dc_;
    COLORREF colour_ = RGB(0, 0, 0);
    int lineWidth_ = 1;
    std::vector<Piece> path_;
};

}  // namespace ui::win32

#endif
