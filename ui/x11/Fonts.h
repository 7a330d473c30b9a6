// The toolkit's font descriptions realised with pango (faces found through fontconfig), and text
// measured in them. Any thread: each thread measures with a pango context of its own.
#ifndef FENWIX_UI_X11_FONTS_H
#define FENWIX_UI_X11_FONTS_H

#include "ui/Font.h"

#include <pango/pango-font.h>

#include <memory>
#include <string>

namespace ui::x11 {

struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// Family list, absolute pixel size, weight and slant of font (underline and strike-out are
// attributes of the text, not of the description).
FontDescription describe(const FontSpec& font);

TextMetrics textMetrics(const FontSpec& font);
// text (8-bit) set in font, wrapped at word boundaries within wrapWidth pixels (0 or less: one
// line).
Size textSize(const FontSpec& font, const std::string& text, int wrapWidth);

}  // namespace ui::x11

#endif
