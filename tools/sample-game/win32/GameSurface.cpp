/*
 * Shows the game in a fixed-size GDI window and collects the player's input. Drawing goes to an
 * off-screen picture that show() copies to the window, and WM_PAINT copies the same picture again.
 * Input travels the other way: the window procedure stores clicks, key requests and the close flag
 * in Native, and pump hands clicks and requests over after dispatching the waiting messages.
 * Windows delivers messages to the thread that created the window, so pump must run on the thread
 * that built the object.
 */
#include "GameSurface.h"

#include <windows.h>

#include <stdexcept>

namespace {

constexpr const char* kClassName = "TargetPractice";

// Expects components from 0 to 1. Adding 0.5 rounds to the nearest step instead of cutting off:
// 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
COLORREF rgbOf(const Colour& colour) {
    const auto channel = [](double value) { return static_cast<BYTE>(value * 255 + 0.5); };
    return RGB(channel(colour.red), channel(colour.green), channel(colour.blue));
}

// A font of the given pixel height from the first face the system has, as "Sans" is on Linux.
HFONT makeFont(int pixels, bool bold) {
    return CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, "Arial");
}

}  // namespace

// Lives on the heap behind native_, so the address the window keeps in GWLP_USERDATA stays valid
// until the destructor has destroyed the window.
struct GameSurface::Native {
    HWND window = nullptr;
    // Every picture is drawn here first and then copied to the window whole, so it never
    // flickers; a repaint copies it again.
    HDC picture = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT statusFont = nullptr;
    HFONT linesFont = nullptr;
    bool closed = false;
    std::vector<Click> clicks;
    GameRequest request = GameRequest::none;

    void show() const {
        HDC dc = GetDC(window);
        BitBlt(dc, 0, 0, kWidth, kHeight, picture, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Native*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // WM_NCCREATE carries the pointer given to CreateWindowExA. Messages that arrive before it
        // find no pointer and get the default handling; this one goes on to the default case,
        // whose result lets the creation continue.
        if (message == WM_NCCREATE) {
            self = static_cast<Native*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self == nullptr) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        switch (message) {
            case WM_LBUTTONDOWN:
                self->clicks.push_back(
                    {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
                return 0;
            case WM_KEYDOWN:
                if (wParam == VK_SPACE) {
                    self->request = GameRequest::startRound;
                } else if (wParam == 'E') {
                    self->request = GameRequest::report;
                } else if (wParam == VK_ESCAPE) {
                    self->request = GameRequest::quit;
                }
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                BitBlt(dc, 0, 0, kWidth, kHeight, self->picture, 0, 0, SRCCOPY);
                EndPaint(window, &paint);
                return 0;
            }
            case WM_CLOSE:
                // The default handling would destroy the window here. Instead it stays until the
                // destructor runs, and the owner learns of the wish through closed().
                self->closed = true;
                return 0;
            default:
                return DefWindowProcA(window, message, wParam, lParam);
        }
    }
};

GameSurface::GameSurface(const std::string& title) : native_(std::make_unique<Native>()) {
    Native& n = *native_;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Native::procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);

    // A fixed size, as on Linux: no resizing frame, no maximise box.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRect(&outer, style, FALSE);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    n.window = CreateWindowExA(0, kClassName, title.c_str(), style,
                               (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                               nullptr, instance, &n);
    if (n.window == nullptr) {
        throw std::runtime_error("no window to play in");
    }
    HDC dc = GetDC(n.window);
    n.picture = CreateCompatibleDC(dc);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    n.bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    ReleaseDC(n.window, dc);
    n.oldBitmap = SelectObject(n.picture, n.bitmap);
    SetBkMode(n.picture, TRANSPARENT);
    SetTextColor(n.picture, rgbOf(kWhite));
    n.statusFont = makeFont(20, true);
    n.linesFont = makeFont(18, false);
    // Shown last, when the picture exists for the first WM_PAINT to copy.
    ShowWindow(n.window, SW_SHOW);
    SetForegroundWindow(n.window);
}

GameSurface::~GameSurface() {
    Native& n = *native_;
    // The window goes first, while Native and its picture still exist for the messages that
    // DestroyWindow sends.
    DestroyWindow(n.window);
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(n.picture, n.oldBitmap);
    DeleteObject(n.bitmap);
    DeleteDC(n.picture);
    DeleteObject(n.statusFont);
    DeleteObject(n.linesFont);
}

bool GameSurface::closed() const {
    return native_->closed;
}

std::vector<Click> GameSurface::pump(std::chrono::milliseconds timeout, GameRequest* request) {
    Native& n = *native_;
    MSG message;
    // MsgWaitForMultipleObjects wakes for new input, not for messages an earlier peek has already
    // seen, so waiting messages are looked for first. Any message ends the wait, so the result can
    // be empty before the timeout is over.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeout.count()),
                                  QS_ALLINPUT);
    }
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (request != nullptr && n.request != GameRequest::none) {
        *request = n.request;
    }
    // Cleared even when request is null, so a key nobody asked for is dropped and not reported
    // later.
    n.request = GameRequest::none;
    return std::move(n.clicks);
}

void GameSurface::drawRound(int x, int y, int radius, const std::string& status) {
    Native& n = *native_;
    HBRUSH field = CreateSolidBrush(rgbOf(kFieldColour));
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(n.picture, &all, field);
    DeleteObject(field);
    const HGDIOBJ oldPen = SelectObject(n.picture, GetStockObject(NULL_PEN));
    // The discs go from the outside in, each covering the middle of the one before. A radius of 30
    // gives 30, 22, 15 and 7 in whole pixels, coloured ring, white, ring, white.
    for (int ring = 0; ring < 4; ++ring) {
        const int r = radius * (4 - ring) / 4;
        HBRUSH brush = CreateSolidBrush(rgbOf(ring % 2 == 0 ? kRingColour : kWhite));
        const HGDIOBJ oldBrush = SelectObject(n.picture, brush);
        Ellipse(n.picture, x - r, y - r, x + r + 1, y + r + 1);
        SelectObject(n.picture, oldBrush);
        DeleteObject(brush);
    }
    SelectObject(n.picture, oldPen);
    const HGDIOBJ oldFont = SelectObject(n.picture, n.statusFont);
    SetTextAlign(n.picture, TA_BASELINE | TA_LEFT);
    TextOutA(n.picture, 16, 28, status.c_str(), static_cast<int>(status.size()));
    SelectObject(n.picture, oldFont);
    n.show();
}

void GameSurface::drawLines(const std::vector<std::string>& lines) {
    Native& n = *native_;
    HBRUSH field = CreateSolidBrush(rgbOf(kFieldColour));
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(n.picture, &all, field);
    DeleteObject(field);
    const HGDIOBJ oldFont = SelectObject(n.picture, n.linesFont);
    SetTextAlign(n.picture, TA_BASELINE | TA_LEFT);
    int y = 40;
    for (const std::string& line : lines) {
        TextOutA(n.picture, 40, y, line.c_str(), static_cast<int>(line.size()));
        y += 28;
    }
    SelectObject(n.picture, oldFont);
    n.show();
}
