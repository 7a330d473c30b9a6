// What the window tests check on either system: the pixels of a screenshot, where screenshots are
// kept, and waiting for a condition that another thread or process brings about.
#include "tests/support/Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fenwix_test {

namespace {

constexpr auto kConditionPoll = std::chrono::milliseconds(20);

#ifdef _WIN32
constexpr const char* kSystemSuffix = "-windows";
#else
constexpr const char* kSystemSuffix = "";
#endif

}  // namespace

Screenshot::Screenshot(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("point " + std::to_string(x) + "," + std::to_string(y) +
                                " is off the screen");
    }
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Screenshot::Box Screenshot::clip(int x, int y, int width, int height) const {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, width_);
    const int bottom = std::min(y + height, height_);
    if (right <= left || bottom <= top) {
        return Box{};
    }
    return Box{left, top, right - left, bottom - top};
}

int Screenshot::count(std::uint32_t rgb, int x, int y, int width, int height) const {
    const Box area = clip(x, y, width, height);
    int found = 0;
    for (int row = area.y; row < area.y + area.height; ++row) {
        const auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + area.x;
        found += static_cast<int>(std::count(start, start + area.width, rgb));
    }
    return found;
}

Screenshot::Box Screenshot::boundsOfNot(std::uint32_t background, int x, int y, int width,
                                        int height) const {
    const Box area = clip(x, y, width, height);
    int left = area.x + area.width;
    int top = area.y + area.height;
    int right = area.x - 1;
    int bottom = area.y - 1;
    for (int row = area.y; row < area.y + area.height; ++row) {
        for (int column = area.x; column < area.x + area.width; ++column) {
            if (pixels_[static_cast<std::size_t>(row) * width_ + column] != background) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    if (right < left) {
        return Box{};
    }
    return Box{left, top, right - left + 1, bottom - top + 1};
}

void keepScreenshot(const Screenshot& shot, const std::string& name) {
    if (const char* folder = std::getenv("FENWIX_SCREENSHOTS")) {
        shot.save(std::string(folder) + "/" + name + kSystemSuffix + ".png");
    }
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const bool holds = condition();
        if (holds || std::chrono::steady_clock::now() >= deadline) {
            return holds;
        }
        std::this_thread::sleep_for(kConditionPoll);
    }
}

}  // namespace fenwix_test
