// The Internet Explorer application object through COM.
#include "platform/Browser.h"

#include <windows.h>

#include <exdisp.h>
#include <oleauto.h>

#include <climits>
#include <new>

namespace platform {
namespace {

// The published identifiers, spelt out so that no import library has to supply them.
const CLSID kInternetExplorer = {
    0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kWebBrowser2 = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

VARIANT_BOOL variantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// url in the process's ANSI code page as a BSTR of the caller's.
BSTR convertAddress(const std::string& url) {
    if (url.size() > INT_MAX) {
        throw std::bad_alloc();
    }
    const int n = static_cast<int>(url.size());
    const int wide = n == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, url.data(), n, nullptr, 0);
    BSTR address = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (address == nullptr) {
        throw std::bad_alloc();
    }
    if (wide > 0) {
        MultiByteToWideChar(CP_ACP, 0, url.data(), n, address, wide);
    }
    return address;
}

class ExplorerWindow final : public BrowserAutomation {
public:
    explicit ExplorerWindow(IWebBrowser2* browser) : browser_(browser) {
        VariantInit(&flags_);
        VariantInit(&targetFrame_);
        VariantInit(&postData_);
        VariantInit(&headers_);
    }
    ~ExplorerWindow() override {
        SysFreeString(address_);
        browser_->Release();
    }
    ExplorerWindow(const ExplorerWindow&) = delete;
    ExplorerWindow& operator=(const ExplorerWindow&) = delete;

    void setAddress(const std::string& url) { address_ = convertAddress(url); }

    void putLeft(long left) override { browser_->put_Left(left); }
    void putTop(long top) override { browser_->put_Top(top); }
    void putWidth(long width) override { browser_->put_Width(width); }
    void putHeight(long height) override { browser_->put_Height(height); }
    void putStatusBar(bool shown) override { browser_->put_StatusBar(variantBool(shown)); }
    void putToolBar(int shown) override { browser_->put_ToolBar(shown); }
    void putMenuBar(bool shown) override { browser_->put_MenuBar(variantBool(shown)); }
    void putRegisterAsBrowser(bool registered) override {
        browser_->put_RegisterAsBrowser(variantBool(registered));
    }
    void putAddressBar(bool shown) override { browser_->put_AddressBar(variantBool(shown)); }
    void putResizable(bool resizable) override { browser_->put_Resizable(variantBool(resizable)); }
    void navigate() override {
        browser_->Navigate(address_, &flags_, &targetFrame_, &postData_, &headers_);
    }
    bool getHwnd(BrowserWindowHandle* window) override {
        SHANDLE_PTR handle = 0;
        if (FAILED(browser_->get_HWND(&handle))) {
            return false;
        }
        *window = handle;
        return true;
    }
    void raise(BrowserWindowHandle window) override {
        HWND handle = reinterpret_cast<HWND>(window);
        ShowWindow(handle, SW_SHOWMINIMIZED);
        BringWindowToTop(handle);
        SetForegroundWindow(handle);
        ShowWindow(handle, SW_RESTORE);
    }
    void putVisible(bool visible) override { browser_->put_Visible(variantBool(visible)); }

private:
    IWebBrowser2* browser_;
    BSTR address_ = nullptr;
    VARIANT flags_;
    VARIANT targetFrame_;
    VARIANT postData_;
    VARIANT headers_;
};

}  // namespace

std::unique_ptr<BrowserAutomation> createBrowserAutomation(const std::string& url) {
    CoInitialize(nullptr);
    IWebBrowser2* browser = nullptr;
    const HRESULT created =
        CoCreateInstance(kInternetExplorer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                         kWebBrowser2, reinterpret_cast<void**>(&browser));
    if (created != S_OK || browser == nullptr) {
        if (browser != nullptr) {
            browser->Release();
        }
        return nullptr;
    }
    // Owned from here, so that a failed conversion lets go of the object too.
    std::unique_ptr<ExplorerWindow> window(new (std::nothrow) ExplorerWindow(browser));
    if (!window) {
        browser->Release();
        throw std::bad_alloc();
    }
    window->setAddress(url);
    return window;
}

}  // namespace platform
