// The toolkit's font descriptions as GDI fonts: the stock fonts as the system has them, the others
// made with CreateFontA from the description's first family, its character height and style.
// Any thread.
#ifndef FENWIX_UI_WIN32_FONTS_H
#define FENWIX_UI_WIN32_FONTS_H

#include "ui/Font.h"

#include <windows.h>

#include <string>

namespace ui::win32 {

// A GDI font for font; *created tells whether it was made here (the caller then frees it with
// DeleteObject) or is a stock object (never freed). Null when the system makes none.
HFONT realiseFont(const FontSpec& font, bool* created);

TextMetrics textMetrics(const FontSpec& font);
// text set in font on one line, or wrapped at word boundaries within wrapWidth pixels when that
// is above 0.
Size textSize(const FontSpec& font, const std::string& text, int wrapWidth);

}  // namespace ui::win32

#endif
