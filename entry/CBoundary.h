// What every function of the C interface keeps at its edge: no exception leaves it (a caller in
// C, or built by another compiler, could neither catch nor unwind it), and texts cross it by
// the one buffer rule of fenwix_c.h.
#ifndef FENWIX_ENTRY_C_BOUNDARY_H
#define FENWIX_ENTRY_C_BOUNDARY_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace fenwix_c {

// work's result, or refused when it throws (memory ran out).
template <typename Result, typename Work>
Result guarded(Result refused, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return refused;
    }
}

template <typename Work>
void guarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
    }
}

// Writes as much of text as fits in buffer with a NUL after it, and returns the full length.
inline std::size_t copyOut(const std::string& text, char* buffer, std::size_t size) noexcept {
    if (buffer != nullptr && size > 0) {
        const std::size_t kept = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
    }
    return text.size();
}

// A text from the caller; null counts as empty.
inline std::string textIn(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace fenwix_c

#endif
