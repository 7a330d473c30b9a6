#include "ui/win32/GdiCanvas.h"

#include <algorithm>
#include <cmath>

namespace ui::win32 {

namespace {

BYTE component(double value) {
    return static_cast<BYTE>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

int pixel(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

void GdiCanvas::setColour(double red, double green, double blue) {
    colour_ = RGB(component(red), component(green), component(blue));
}

void GdiCanvas::setLineWidth(double width) {
    lineWidth_ = std::max(1, pixel(width));
}

void GdiCanvas::moveTo(double x, double y) {
    path_.push_back({Piece::Kind::Move, x, y, 0});
}

void GdiCanvas::lineTo(double x, double y) {
    path_.push_back({Piece::Kind::Line, x, y, 0});
}

void GdiCanvas::circle(double centreX, double centreY, double radius) {
    path_.push_back({Piece::Kind::Circle, centreX, centreY, radius});
}

void GdiCanvas::tracePath() {
    BeginPath(dc_);
    for (const Piece& piece : path_) {
        switch (piece.kind) {
            case Piece::Kind::Move:
                MoveToEx(dc_, pixel(piece.x), pixel(piece.y), nullptr);
                break;
            case Piece::Kind::Line:
                LineTo(dc_, pixel(piece.x), pixel(piece.y));
                break;
            case Piece::Kind::Circle:
                Ellipse(dc_, pixel(piece.x - piece.radius), pixel(piece.y - piece.radius),
                        pixel(piece.x + piece.radius), pixel(piece.y + piece.radius));
                break;
        }
    }
    EndPath(dc_);
}

void GdiCanvas::fill(bool keepPath) {
    HBRUSH brush = CreateSolidBrush(colour_);
    HGDIOBJ previous = SelectObject(dc_, brush);
    tracePath();
    FillPath(dc_);
    SelectObject(dc_, previous);
    DeleteObject(brush);
    if (!keepPath) {
        path_.clear();
    }
}

void GdiCanvas::stroke() {
    HPEN pen = CreatePen(PS_SOLID, lineWidth_, colour_);
    HGDIOBJ previous = SelectObject(dc_, pen);
    tracePath();
    StrokePath(dc_);
    SelectObject(dc_, previous);
    DeleteObject(pen);
    path_.clear();
}

void GdiCanvas::drawBitmap(HBITMAP bitmap, int x, int y) {
    if (bitmap != nullptr) {
        DrawStateA(dc_, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, 0, 0,
                   DST_BITMAP);
    }
}

}  // namespace ui::win32
