// Screenshots on Windows: the screen device context copied into a 32-bit picture with GDI (under
// Wine's X11 driver the screen is the X screen the windows are on), and PNG files written with the
// system's imaging component.
#include "tests/support/Desktop.h"

#include "platform/win32/ComPointer.h"
#include "platform/win32/WideText.h"

#include <wincodec.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace fenwix_test {

namespace {

using platform::ComPointer;

// COM for the calling thread while this lives, in whatever model the thread already has; undone
// only when it was begun here.
class ComForThread {
public:
    ComForThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComForThread(const ComForThread&) = delete;
    ComForThread& operator=(const ComForThread&) = delete;
    ~ComForThread() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }

private:
    HRESULT result_;
};

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// The path as the system opens it. A Linux shell running the tests under Wine hands over Linux
// paths (/work/...), which Wine's own call turns into its drive form (Z:\work\...); everything
// else, and everything on Windows itself, where that call does not exist, is used as it is.
std::wstring systemPath(const std::string& path) {
    using DosFileName = WCHAR* (*)(const char*);
    const auto dosFileName = reinterpret_cast<DosFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (path.rfind('/', 0) == 0 && dosFileName != nullptr) {
        if (WCHAR* converted = dosFileName(path.c_str())) {
            std::wstring result(converted);
            HeapFree(GetProcessHeap(), 0, converted);
            return result;
        }
    }
    return platform::wide(path);
}

void check(HRESULT result, const std::string& step, const std::string& path) {
    if (FAILED(result)) {
        throw std::runtime_error("cannot write " + path + ": " + step + " failed with " +
                                 hex(result));
    }
}

}  // namespace

Screenshot Screenshot::take() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    if (screen == nullptr || width <= 0 || height <= 0) {
        throw std::runtime_error("no screen to take a screenshot of");
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // Top-down rows, as the pixels are kept.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (memory != nullptr && picture != nullptr) {
        HGDIOBJ previous = SelectObject(memory, picture);
        copied = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT) != 0;
        GdiFlush();
        SelectObject(memory, previous);
        // Each pixel is blue, green, red and an unused byte: 0x00RRGGBB once read as a number.
        const auto* source = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; copied && i < pixels.size(); ++i) {
            pixels[i] = source[i] & 0xFFFFFFu;
        }
    }
    if (picture != nullptr) {
        DeleteObject(picture);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    if (!copied) {
        throw std::runtime_error("cannot copy the screen: error " + std::to_string(GetLastError()));
    }
    return Screenshot(width, height, std::move(pixels));
}

void Screenshot::save(const std::string& path) const {
    // Rows of blue, green and red bytes, each row padded to four bytes as the encoder reads them.
    const UINT stride = (static_cast<UINT>(width_) * 3 + 3) & ~3u;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t rgb = pixels_[static_cast<std::size_t>(y) * width_ + x];
            BYTE* out = rows.data() + static_cast<std::size_t>(y) * stride + 3 * x;
            out[0] = static_cast<BYTE>(rgb & 0xFF);
            out[1] = static_cast<BYTE>((rgb >> 8) & 0xFF);
            out[2] = static_cast<BYTE>((rgb >> 16) & 0xFF);
        }
    }
    const ComForThread com;
    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    ComPointer<IWICBitmapFrameEncode> frame;
    ComPointer<IPropertyBag2> options;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())),
          "the imaging component", path);
    check(factory->CreateStream(stream.out()), "a stream", path);
    check(stream->InitializeFromFilename(systemPath(path).c_str(), GENERIC_WRITE),
          "opening the file", path);
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out()), "a PNG encoder",
          path);
    check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "the encoder", path);
    check(encoder->CreateNewFrame(frame.out(), options.out()), "a picture", path);
    check(frame->Initialize(options.get()), "the picture", path);
    check(frame->SetSize(static_cast<UINT>(width_), static_cast<UINT>(height_)), "the size", path);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    check(frame->SetPixelFormat(&format), "the pixel format", path);
    if (format != GUID_WICPixelFormat24bppBGR) {
        throw std::runtime_error("cannot write " + path + ": the encoder takes no 24-bit colour");
    }
    check(frame->WritePixels(static_cast<UINT>(height_), stride, static_cast<UINT>(rows.size()),
                             rows.data()),
          "the pixels", path);
    check(frame->Commit(), "finishing the picture", path);
    check(encoder->Commit(), "finishing the file", path);
}

}  // namespace fenwix_test
