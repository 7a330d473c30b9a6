#include "ui/Font.h"

#include "platform/Screen.h"
#include "ui/Text.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace ui {

namespace {

// Families tried in order, faces with the desktop fonts' metrics first; a face asked for by name
// goes before them.
constexpr const char* kSans = "Liberation Sans,Arimo,DejaVu Sans,Sans";
constexpr const char* kMono = "Liberation Mono,Cousine,DejaVu Sans Mono,Monospace";

Font makeFont(const std::string& families, int pixelHeight, PangoWeight weight) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, families.c_str());
    pango_font_description_set_absolute_size(description, pixelHeight * PANGO_SCALE);
    pango_font_description_set_weight(description, weight);
    return new FontSpec{description, false, false};
}

struct ContextDeleter {
    void operator()(PangoContext* context) const { g_object_unref(context); }
};

// A measuring context of this thread (pango's font map is per thread).
PangoContext* measuringContext() {
    thread_local std::unique_ptr<PangoContext, ContextDeleter> context(
        pango_font_map_create_context(pango_cairo_font_map_get_default()));
    return context.get();
}

}  // namespace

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
    Font font = makeFont(toUtf8(face) + "," + kSans, std::abs(height),
                         (style & kFontBold) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if ((style & kFontItalic) != 0) {
        pango_font_description_set_style(font->description, PANGO_STYLE_ITALIC);
    }
    font->underline = (style & kFontUnderline) != 0;
    font->strikeOut = (style & kFontStrikeOut) != 0;
    return font;
}

void deleteFont(Font font) {
    if (font != nullptr) {
        pango_font_description_free(font->description);
        delete font;
    }
}

Font defaultGuiFont() {
    static Font font = makeFont(kSans, 11, PANGO_WEIGHT_NORMAL);
    return font;
}

Font systemFont() {
    static Font font = makeFont(kSans, 13, PANGO_WEIGHT_BOLD);
    return font;
}

Font systemFixedFont() {
    static Font font = makeFont(kMono, 13, PANGO_WEIGHT_NORMAL);
    return font;
}

TextMetrics textMetrics(Font font) {
    PangoFontMetrics* metrics =
        pango_context_get_metrics(measuringContext(), font->description, nullptr);
    const int ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
    const int descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
    const int average = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
    pango_font_metrics_unref(metrics);
    return TextMetrics{ascent + descent, 0, average};
}

void wrappedTextSize(Font font, const std::string& text, int wrapWidth, int* width, int* height) {
    PangoLayout* layout = pango_layout_new(measuringContext());
    pango_layout_set_font_description(layout, font->description);
    const std::string utf8 = toUtf8(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_get_pixel_size(layout, width, height);
    g_object_unref(layout);
}

int textPixelWidth(Font font, const std::string& text) {
    int width, height;
    wrappedTextSize(font, text, -1, &width, &height);
    return width;
}

}  // namespace ui
