/*
 * Turns a FontSpec into a pango description and measures text with it. Both measuring functions go
 * through describe, as drawing does, so sizes and painted text rest on the same font choice. They
 * share one context per thread, and need no window or cairo surface.
 */
#include "ui/x11/Fonts.h"

#include "ui/Text.h"

#include <pango/pangocairo.h>

namespace ui::x11 {

namespace {

struct ContextDeleter {
    void operator()(PangoContext* context) const { g_object_unref(context); }
};

// A measuring context of this thread (pango's font map is per thread).
PangoContext* measuringContext() {
    // Created on a thread's first measurement and released when the thread ends. Callers borrow
    // the pointer and must not unref it.
    thread_local std::unique_ptr<PangoContext, ContextDeleter> context(
        pango_font_map_create_context(pango_cairo_font_map_get_default()));
    return context.get();
}

}  // namespace

FontDescription describe(const FontSpec& font) {
    FontDescription description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.families.c_str());
    // An absolute size is in device units, so the screen's resolution does not scale it. Pango
    // counts in 1/1024ths: 12 pixels become 12288.
    pango_font_description_set_absolute_size(description.get(), font.pixelHeight * PANGO_SCALE);
    pango_font_description_set_weight(description.get(),
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    if (font.italic) {
        pango_font_description_set_style(description.get(), PANGO_STYLE_ITALIC);
    }
    return description;
}

TextMetrics textMetrics(const FontSpec& font) {
    const FontDescription description = describe(font);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(measuringContext(), description.get(), nullptr);
    // Ascent and descent are rounded up separately so that neither is cut off: 10.2 and 2.5 give
    // 11 + 3 = 14.
    const int ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
    const int descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
    const int average = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
    pango_font_metrics_unref(metrics);
    return TextMetrics{ascent + descent, 0, average};
}

Size textSize(const FontSpec& font, const std::string& text, int wrapWidth) {
    PangoLayout* layout = pango_layout_new(measuringContext());
    const FontDescription description = describe(font);
    pango_layout_set_font_description(layout, description.get());
    const std::string utf8 = toUtf8(text);
    // The length is in bytes of the converted text, which can exceed that of the 8-bit original.
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    Size size;
    pango_layout_get_pixel_size(layout, &size.width, &size.height);
    g_object_unref(layout);
    return size;
}

}  // namespace ui::x11
