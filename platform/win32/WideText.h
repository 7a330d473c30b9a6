// Text of the process's ANSI code page as the system's wide characters, for the calls that take
// only wide text (native file names, the imaging component).
#ifndef FENWIX_PLATFORM_WIN32_WIDE_TEXT_H
#define FENWIX_PLATFORM_WIN32_WIDE_TEXT_H

#include <windows.h>

#include <string>

namespace platform {

inline std::wstring wide(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        length);
    return converted;
}

}  // namespace platform

#endif
