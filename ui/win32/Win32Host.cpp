#include "ui/win32/Win32Host.h"

#include "platform/Module.h"
#include "ui/Frame.h"
#include "ui/win32/Fonts.h"

#include <commctrl.h>

#include <mutex>

namespace ui {

// A frame's window has a caption and a dialog frame (WS_CAPTION) and no sizing border, so its
// border is the fixed frame.
FrameDecorations frameDecorations() {
    return FrameDecorations{GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME),
                            GetSystemMetrics(SM_CYCAPTION)};
}

std::unique_ptr<Host> makeHost() {
    return std::make_unique<win32::Win32Host>();
}

}  // namespace ui

namespace ui::win32 {

namespace {

constexpr const char* kCallClass = "fenwix.Calls";
// The frame's icon in the module's resources.
constexpr int kFrameIcon = 101;

NativeWindow& native(WindowState& window) {
    return static_cast<NativeWindow&>(window);
}

// The module holding the toolkit: the library itself, or the program linking its code.
HINSTANCE toolkitModule() {
    return platform::moduleOf(reinterpret_cast<const void*>(&Win32Host::callProcedure));
}

// The call windows' class and the common controls, once per process.
void prepareProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_ANIMATE_CLASS | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXA calls{};
        calls.cbSize = sizeof(calls);
        calls.lpfnWndProc = &Win32Host::callProcedure;
        calls.hInstance = toolkitModule();
        calls.lpszClassName = kCallClass;
        RegisterClassExA(&calls);
    });
}

struct ControlClass {
    const char* name;
    DWORD extendedStyle;
    DWORD style;
};

ControlClass controlClass(WindowKind kind, int style) {
    const DWORD extra = static_cast<DWORD>(style);
    switch (kind) {
        case WindowKind::Button:
            return {"button", 0, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON};
        case WindowKind::Edit:
            // Scrolls sideways as the text grows, so that a limit longer than the field's width
            // can be typed up to.
            return {"edit", WS_EX_CLIENTEDGE,
                    WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extra};
        case WindowKind::Static:
            return {"static", WS_EX_TRANSPARENT, WS_CHILD | extra};
        case WindowKind::Etched:
            return {"static", 0, WS_CHILD | SS_ETCHEDFRAME};
        case WindowKind::Animate:
            return {ANIMATE_CLASSA, 0, WS_CHILD | ACS_CENTER | ACS_TRANSPARENT};
        case WindowKind::Frame:
        case WindowKind::StatusPanel:
            break;
    }
    return {nullptr, 0, 0};
}

}  // namespace

Win32Host::Win32Host() : thread_(GetCurrentThreadId()) {
    prepareProcess();
    HWND calls = CreateWindowExA(0, kCallClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 toolkitModule(), nullptr);
    if (calls != nullptr) {
        SetWindowLongPtrA(calls, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        callWindow_.store(calls);
    }
}

Win32Host::~Win32Host() {
    close();
}

WindowState* Win32Host::createFrameWindow(Frame& owner, const std::string& className,
                                          const std::string& title) {
    module_ = owner.module() != nullptr ? owner.module() : toolkitModule();
    WNDCLASSEXA frameClass{};
    frameClass.cbSize = sizeof(frameClass);
    frameClass.style = CS_HREDRAW | CS_VREDRAW;
    frameClass.lpfnWndProc = &Win32Host::frameProcedure;
    // The back-pointer: this host, through which the procedure finds the frame.
    frameClass.cbWndExtra = sizeof(LONG_PTR);
    frameClass.hInstance = module_;
    frameClass.hIcon = LoadIconA(module_, MAKEINTRESOURCEA(kFrameIcon));
    frameClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frameClass.lpszClassName = className.c_str();
    if (!RegisterClassExA(&frameClass)) {
        return nullptr;
    }
    HWND hwnd = CreateWindowExA(0, className.c_str(), title.c_str(),
                                WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                                nullptr, module_, nullptr);
    if (hwnd == nullptr) {
        return nullptr;
    }
    auto window = std::make_unique<NativeWindow>(WindowKind::Frame, owner.getId(), 0, hwnd);
    window->content.setText(title);
    window->owner.store(&owner);
    frameWindow_ = window.get();
    windows_.push_back(std::move(window));
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
    return frameWindow_;
}

WindowState* Win32Host::createControl(WindowKind kind, int id, int style, const std::string& text) {
    if (frameWindow_ == nullptr || frameWindow_->destroyed) {
        return nullptr;
    }
    HWND hwnd = nullptr;
    if (kind == WindowKind::StatusPanel) {
        hwnd =
            CreateStatusWindowA(WS_CHILD, text.c_str(), frameWindow_->hwnd, static_cast<UINT>(id));
    } else {
        const ControlClass control = controlClass(kind, style);
        hwnd = CreateWindowExA(control.extendedStyle, control.name, text.c_str(), control.style, 0,
                               0, 0, 0, frameWindow_->hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module_, nullptr);
    }
    if (hwnd == nullptr) {
        return nullptr;
    }
    windows_.push_back(std::make_unique<NativeWindow>(kind, id, style, hwnd));
    NativeWindow* created = windows_.back().get();
    created->content.setText(text);
    if (kind == WindowKind::Edit) {
        // The toolkit's largest limit from the start, not the system's smaller default.
        SendMessageA(hwnd, EM_LIMITTEXT, created->content.maxLength(), 0);
    }
    return created;
}

bool Win32Host::call(const std::function<void()>& operation) {
    if (GetCurrentThreadId() == thread_) {
        operation();
        return true;
    }
    HWND calls = callWindow_.load();
    if (calls == nullptr || closed_.load()) {
        return false;
    }
    // The system hands the message to the frame's thread when its loop asks for messages, and
    // returns at once, without running it, when that thread or the window has gone.
    Call request{&operation, false};
    SendMessageA(calls, kRunCall, 0, reinterpret_cast<LPARAM>(&request));
    return request.ran;
}

void Win32Host::wake() {
    if (HWND calls = callWindow_.load()) {
        PostMessageA(calls, WM_NULL, 0, 0);
    }
}

void Win32Host::runOnce() {
    MSG message;
    // All of the thread's messages: the frame's windows' and the operations of other threads.
    // WM_QUIT or a failure: the loop looks at its frame again and asks once more.
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
        return;
    }
    if (frameWindow_ != nullptr && !frameWindow_->destroyed &&
        (message.hwnd == frameWindow_->hwnd || IsChild(frameWindow_->hwnd, message.hwnd)) &&
        IsDialogMessageA(frameWindow_->hwnd, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void Win32Host::close() {
    closed_.store(true);
    destroyAll();
    if (HWND calls = callWindow_.exchange(nullptr)) {
        DestroyWindow(calls);
    }
    freeFonts();
}

void Win32Host::place(WindowState& state) {
    NativeWindow& window = native(state);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(window.hwnd, &placement)) {
        return;
    }
    placement.flags = 0;
    placement.rcNormalPosition =
        RECT{window.x, window.y, window.x + window.width, window.y + window.height};
    // Placing neither shows, hides nor activates.
    placement.showCmd = IsWindowVisible(window.hwnd) ? SW_SHOWNOACTIVATE : SW_HIDE;
    SetWindowPlacement(window.hwnd, &placement);
}

void Win32Host::show(WindowState& window, bool visible) {
    window.visible = visible;
    HWND hwnd = native(window).hwnd;
    ShowWindow(hwnd, visible ? SW_SHOWNORMAL : SW_HIDE);
    UpdateWindow(hwnd);
}

void Win32Host::invalidate(WindowState& state) {
    NativeWindow& window = native(state);
    if (window.destroyed) {
        return;
    }
    EnableWindow(window.hwnd, window.enabled);
    if (window.kind == WindowKind::Edit) {
        SendMessageA(window.hwnd, EM_LIMITTEXT, window.content.maxLength(), 0);
    }
    if (window.kind == WindowKind::Animate) {
        if (window.playing && (!window.animating || window.playedFrom != window.nextPicture)) {
            window.animating = true;
            window.playedFrom = window.nextPicture;
            SendMessageA(window.hwnd, ACM_PLAY, static_cast<WPARAM>(window.repeatsLeft),
                         MAKELPARAM(0, 0xFFFF));
        } else if (!window.playing && window.animating) {
            window.animating = false;
            SendMessageA(window.hwnd, ACM_STOP, 0, 0);
        }
    }
    RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void Win32Host::showText(WindowState& window) {
    SetWindowTextA(native(window).hwnd, window.text().c_str());
}

std::string Win32Host::windowText(WindowState& window) {
    // What the toolkit reads at most, with its terminating NUL.
    char text[500];
    const int length = GetWindowTextA(native(window).hwnd, text, sizeof(text));
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool Win32Host::openClip(WindowState& window, int clip, const std::string& moduleFileName) {
    // Loaded as data only, so no code of it runs; it stays loaded while the control may use it.
    HMODULE clips = LoadLibraryExA(moduleFileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (clips == nullptr) {
        return false;
    }
    return SendMessageA(native(window).hwnd, ACM_OPENA, reinterpret_cast<WPARAM>(clips),
                        reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(clip))) != 0;
}

void Win32Host::fontChanged(WindowState& state) {
    NativeWindow& window = native(state);
    if (!window.font) {
        return;
    }
    bool created = false;
    HFONT font = realiseFont(*window.font, &created);
    if (font == nullptr) {
        return;
    }
    SendMessageA(window.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The control no longer uses the one it had.
    if (window.ownFont != nullptr) {
        DeleteObject(window.ownFont);
    }
    window.ownFont = created ? font : nullptr;
}

void Win32Host::activate(WindowState& frameWindow) {
    HWND hwnd = native(frameWindow).hwnd;
    BringWindowToTop(hwnd);
    SetActiveWindow(hwnd);
    SetForegroundWindow(hwnd);
}

void Win32Host::minimise(WindowState& frameWindow) {
    CloseWindow(native(frameWindow).hwnd);
}

Size Win32Host::screenSize() const {
    Size size;
    if (HDC screen = GetDC(nullptr)) {
        size.width = GetDeviceCaps(screen, HORZRES);
        size.height = GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
    }
    return size;
}

void Win32Host::setDefaultButton(WindowState* button) {
    for (auto& window : windows_) {
        if (window->kind == WindowKind::Button && window->isDefault && window.get() != button) {
            window->isDefault = false;
            SendMessageA(window->hwnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
    }
    if (button == nullptr) {
        return;
    }
    button->isDefault = true;
    SendMessageA(native(*button).hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessageA(frameWindow_->hwnd, DM_SETDEFID, static_cast<WPARAM>(button->id), 0);
}

void Win32Host::focus(WindowState* window) {
    SetFocus(windowHandle(window));
}

void Win32Host::destroyAll() {
    if (frameWindow_ == nullptr || frameWindow_->destroyed) {
        return;
    }
    HWND hwnd = frameWindow_->hwnd;
    markDestroyed();
    DestroyWindow(hwnd);
}

void Win32Host::markDestroyed() {
    for (auto& window : windows_) {
        window->destroyed = true;
        window->playing = false;
    }
}

void Win32Host::freeFonts() {
    for (auto& window : windows_) {
        if (window->ownFont != nullptr) {
            DeleteObject(window->ownFont);
            window->ownFont = nullptr;
        }
    }
}

TextMetrics Win32Host::textMetrics(const FontSpec& font) {
    return win32::textMetrics(font);
}

Size Win32Host::textSize(const FontSpec& font, const std::string& text, int wrapWidth) {
    return win32::textSize(font, text, wrapWidth);
}

Frame* Win32Host::target() const {
    Frame* owner = frameWindow_ != nullptr ? frameWindow_->owner.load() : nullptr;
    return owner != nullptr && owner->handle() == frameWindow_ ? owner : nullptr;
}

}  // namespace ui::win32
