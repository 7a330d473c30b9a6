// Fonts of the toolkit: a description (families, pixel height, style) that the host realises with
// its own font machinery. A face that is not installed falls back to a metric-compatible one
// (Arial to Liberation Sans), which is why a description lists fallback families after it.
//
// Descriptions are plain values, usable on any thread. Measuring text needs the host's fonts and
// goes through the frame (Frame::textMetrics and the like), not through this header.
#ifndef FENWIX_UI_FONT_H
#define FENWIX_UI_FONT_H

#include <string>

namespace ui {

// The system's ready-made fonts, which a host with a font machinery of its own uses as they are.
enum class StockFont { None, DefaultGui, System, SystemFixed };

struct FontSpec {
    // Families tried in order, separated by commas.
    std::string families;
    // Character height in pixels.
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Which stock font this describes; None for one that createFont made.
    StockFont stock = StockFont::None;
};
// A font handle; the one createFont returns belongs to the caller (deleteFont).
using Font = FontSpec*;

// Style bits of createFont.
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;
constexpr int kFontUnderline = 4;
constexpr int kFontStrikeOut = 8;

// A font of face at points, with the screen's resolution: its height in pixels is the character
// height the desktop this design comes from gives (12 points at 96 pixels per inch: 16).
Font createFont(const std::string& face, int points, int style);
void deleteFont(Font font);
// The character height in pixels that createFont gives points at dpiY pixels per inch, as a
// negative number (character height rather than cell height).
int fontHeight(double dpiY, int points);

// The stock fonts; never freed.
Font defaultGuiFont();
// What a window's drawing context measures with before a font is chosen.
Font systemFont();
// The fixed-pitch system font.
Font systemFixedFont();

// Cell metrics of a font, in pixels, as text metrics report them.
struct TextMetrics {
    int height;
    int externalLeading;
    int averageCharWidth;
};

// A size in pixels.
struct Size {
    int width = 0;
    int height = 0;
};

}  // namespace ui

#endif
