// Fonts of the toolkit: a face, a pixel height and a style, resolved through fontconfig (a face
// that is not installed falls back to a metric-compatible one, Arial to Liberation Sans).
#ifndef FENWIX_UI_FONT_H
#define FENWIX_UI_FONT_H

#include <pango/pango-font.h>

#include <string>

namespace ui {

struct FontSpec {
    PangoFontDescription* description;
    bool underline;
    bool strikeOut;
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
TextMetrics textMetrics(Font font);
// Width in pixels of text (8-bit) set in font.
int textPixelWidth(Font font, const std::string& text);
// Size in pixels of text set in font and wrapped at word boundaries within wrapWidth pixels.
void wrappedTextSize(Font font, const std::string& text, int wrapWidth, int* width, int* height);

}  // namespace ui

#endif
