// The host of a build that has no window system of its own yet: the Windows build's, until its
// Win32 host is written (#14). It behaves as the X11 host does without a display: no window can
// be made, so a frame never opens, the Yes/No prompt answers No and no bitmap is loaded.
#include "ui/Host.h"
#include "ui/Image.h"

namespace ui {
namespace {

class HeadlessHost final : public Host {
public:
    bool connected() const override { return false; }
    WindowState* createFrameWindow(Frame&, const std::string&, const std::string&) override {
        return nullptr;
    }
    WindowState* createControl(WindowKind, int, int, const std::string&) override {
        return nullptr;
    }
    bool call(const std::function<void()>& operation) override {
        operation();
        return true;
    }
    void wake() override {}
    void runOnce() override {}
    void close() override {}
    void place(WindowState&) override {}
    void show(WindowState&, bool) override {}
    void invalidate(WindowState&) override {}
    void showText(WindowState&) override {}
    void fontChanged(WindowState&) override {}
    void activate(WindowState&) override {}
    void minimise(WindowState&) override {}
    Size screenSize() const override { return {}; }
    void setDefaultButton(WindowState*) override {}
    void focus(WindowState*) override {}
    void destroyAll() override {}
    TextMetrics textMetrics(const FontSpec&) override { return {}; }
    Size textSize(const FontSpec&, const std::string&, int) override { return {}; }
};

}  // namespace

std::unique_ptr<Host> makeHost() {
    return std::make_unique<HeadlessHost>();
}

HBITMAP loadBitmap(const char*) {
    return nullptr;
}

HBITMAP shareBitmap(HBITMAP bitmap) {
    return bitmap;
}

void deleteBitmap(HBITMAP) {}

}  // namespace ui
