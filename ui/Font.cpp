/*
 * Makes font descriptions, either for a requested face at the screen's resolution or as shared
 * stock fonts with fixed pixel heights. Stock fonts are created on first use and the same pointer
 * is returned from then on.
 */
#include "ui/Font.h"

#include "platform/Screen.h"
#include "ui/Text.h"

#include <cmath>
#include <cstdlib>

namespace ui {

namespace {

// Families tried in order, faces with the desktop fonts' metrics first; a face asked for by name
// goes before them.
constexpr const char* kSans = "Liberation Sans,Arimo,DejaVu Sans,Sans";
constexpr const char* kMono = "Liberation Mono,Cousine,DejaVu Sans Mono,Monospace";

Font makeFont(const std::string& families, int pixelHeight, bool bold,
              StockFont stock = StockFont::None) {
    Font font = new FontSpec;
    font->stock = stock;
    font->families = families;
    font->pixelHeight = pixelHeight;
    font->bold = bold;
    return font;
}

}  // namespace

// Works in tenths of a pixel, then rounds to whole pixels. At 96 pixels per inch, 8 points give 96
// * 80 / 72 = 106.67, cut to 106, then 10.6 + 0.5 cut to 11, so the result is -11.
int fontHeight(double dpiY, int points) {
    const int tenths = points * 10;
    // The desktop computes with the single-precision value nearest to 1/72 and truncates.
    const double perPoint = static_cast<double>(1.0f / 72.0f);
    const double pixels = std::trunc(dpiY * tenths * perPoint);
    return -static_cast<int>(std::trunc(std::fabs(pixels) * 0.1 + 0.5));
}

Font createFont(const std::string& face, int points, int style) {
    double dpiX, dpiY;
    platform::screenDpi(&dpiX, &dpiY);
    const int height = fontHeight(dpiY, points);
    Font font = makeFont(toUtf8(face) + "," + kSans, std::abs(height), (style & kFontBold) != 0);
    font->italic = (style & kFontItalic) != 0;
    font->underline = (style & kFontUnderline) != 0;
    font->strikeOut = (style & kFontStrikeOut) != 0;
    return font;
}

// Must not be given a stock font: its static pointer would keep referring to freed memory.
void deleteFont(Font font) {
    delete font;
}

Font defaultGuiFont() {
    static Font font = makeFont(kSans, 11, false, StockFont::DefaultGui);
    return font;
}

Font systemFont() {
    static Font font = makeFont(kSans, 13, true, StockFont::System);
    return font;
}

Font systemFixedFont() {
    static Font font = makeFont(kMono, 13, false, StockFont::SystemFixed);
    return font;
}

}  // namespace ui
