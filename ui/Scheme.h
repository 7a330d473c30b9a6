// The colours of the button-face scheme the toolkit's windows are drawn in, 0xRRGGBB. A host that
// draws its controls itself uses these; one with native controls uses them for frames only.
#ifndef FENWIX_UI_SCHEME_H
#define FENWIX_UI_SCHEME_H

#include <cstdint>

namespace ui {

constexpr std::uint32_t kButtonFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kWindowText = 0x000000;
constexpr std::uint32_t kGrayText = 0x808080;
constexpr std::uint32_t kWindowBackground = 0xFFFFFF;

}  // namespace ui

#endif
