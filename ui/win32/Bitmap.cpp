// Bitmap handles on Windows are GDI bitmaps: a PNG file is decoded with the system's imaging
// component and laid on the button face where it is transparent, as the frame shows it.
#include "ui/Bitmap.h"
#include "platform/win32/ComPointer.h"
#include "platform/win32/WideText.h"
#include "ui/Scheme.h"

#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

namespace {

using platform::ComPointer;

// The file's first picture as 32-bit BGRA rows, top to bottom; false when it cannot be read.
bool decode(const char* path, std::vector<std::uint8_t>* pixels, UINT* width, UINT* height) {
    const std::wstring widePath = platform::wide(path);
    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICBitmapDecoder> decoder;
    ComPointer<IWICBitmapFrameDecode> frame;
    ComPointer<IWICFormatConverter> converter;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))) ||
        FAILED(factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(width, height)) || *width == 0 || *height == 0) {
        return false;
    }
    const UINT stride = *width * 4;
    pixels->resize(static_cast<std::size_t>(stride) * *height);
    return SUCCEEDED(
        converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels->size()), pixels->data()));
}

// Each pixel blended over the button face by its alpha.
void layOnButtonFace(std::vector<std::uint8_t>* pixels) {
    const unsigned face[3] = {kButtonFace & 0xFF, (kButtonFace >> 8) & 0xFF,
                              (kButtonFace >> 16) & 0xFF};
    for (std::size_t i = 0; i + 3 < pixels->size(); i += 4) {
        const unsigned alpha = (*pixels)[i + 3];
        for (int c = 0; c < 3; ++c) {
            (*pixels)[i + c] = static_cast<std::uint8_t>(
                ((*pixels)[i + c] * alpha + face[c] * (255 - alpha)) / 255);
        }
        (*pixels)[i + 3] = 0xFF;
    }
}

}  // namespace

HBITMAP loadBitmap(const char* pngPath) {
    if (pngPath == nullptr) {
        return nullptr;
    }
    // COM for this thread, in whatever model it already has; undone only when begun here.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<std::uint8_t> pixels;
    UINT width = 0, height = 0;
    const bool decoded = decode(pngPath, &pixels, &width, &height);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    if (!decoded) {
        return nullptr;
    }
    layOnButtonFace(&pixels);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        std::copy(pixels.begin(), pixels.end(), static_cast<std::uint8_t*>(bits));
    }
    return bitmap;
}

HBITMAP shareBitmap(HBITMAP bitmap) {
    // A GDI bitmap has one owner: the second one gets a copy of the picture.
    return bitmap != nullptr
               ? static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
               : nullptr;
}

void deleteBitmap(HBITMAP bitmap) {
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
}

}  // namespace ui
