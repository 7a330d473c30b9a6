// A stand-in for the browser automation object: an in-process COM server whose IWebBrowser2
// writes every call it receives, with its arguments, as one line to the file named by
// FENWIX_TEST_BROWSER_RECORD. It owns a top-level window, which get_HWND gives out, which takes
// the place it is given and shows the address of the page it was sent to, and whose turns between
// minimized and restored are written to the same file, in order with the calls. With
// FENWIX_TEST_BROWSER_NO_WINDOW set, get_HWND fails.
//
// The tests register it for the Internet Explorer class identifier in a throwaway Wine prefix.
#include <windows.h>

#include <exdisp.h>
#include <oleauto.h>

#include <atomic>
#include <string>

namespace {

// Answers COM activation with a browser object whose calls leave lines of text for a test to read.
// DllGetClassObject hands out the one static factory, whose CreateInstance builds a browser and
// its window. From there the browser's methods and the window procedure both go through record, so
// calls and window changes end up in one sequence. Navigate and painting meet in the global
// lastPage, which the procedure draws when Windows asks for a repaint. DllMain must have stored
// the module handle before the first window is made, because the window class is registered with
// it.
HINSTANCE module = nullptr;

// Unset, empty and too long all come back as an empty string. On success the API returns the
// length without the terminator, but for a short buffer it returns the size it needs, so n <
// sizeof value tells the two apart. The buffer has 520 bytes, so 519 characters is the longest
// value that gets through.
std::string environment(const char* name) {
    char value[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// Opens, appends and closes for each line, so a reader sees every line written so far without
// waiting for this process to end. Without a path, or when the file cannot be opened, the line is
// dropped and the caller carries on as usual.
void record(const std::string& line) {
    const std::string path = environment("FENWIX_TEST_BROWSER_RECORD");
    if (path.empty()) {
        return;
    }
    // FILE_APPEND_DATA without general write access puts each write at the end of the file, and
    // OPEN_ALWAYS creates the file for the first line. The share modes let a test keep the file
    // open for reading meanwhile.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Converts to the ANSI code page in two passes, the first only measuring. The length comes from
// the BSTR itself, so no terminator is counted, and a null BSTR has length 0 and gives an empty
// string.
std::string narrow(BSTR text) {
    const int n = static_cast<int>(SysStringLen(text));
    if (n == 0) {
        return std::string();
    }
    std::string result(WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, n, result.data(), static_cast<int>(result.size()), nullptr,
                        nullptr);
    return result;
}

// Writes the type tag and not the content: a VT_EMPTY argument reads "0", a VT_BSTR one "8", while
// a pointer that was not passed at all reads "null".
std::string variantType(const VARIANT* value) {
    return value == nullptr ? "null" : std::to_string(value->vt);
}

// The page the object was last sent to, which its windows show as a browser would show the page
// itself. Windows and calls share the thread that made the object (its apartment).
std::string lastPage;

// BeginPaint also validates the update region. Without it Windows would keep sending WM_PAINT for
// the same area.
void paintPage(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Negative amounts shrink the rectangle, leaving a margin of 12 pixels on each side.
    InflateRect(&client, -12, -12);
    const std::string text = "The browser would show the page\n\n" + lastPage;
    // DT_NOPREFIX keeps an ampersand in the address as it is; otherwise DrawText would swallow it
    // and underline the next character.
    DrawTextA(dc, text.c_str(), -1, &client, DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(window, &paint);
}

// Only changes between minimized and restored are written: how many messages a change takes is
// the window system's business.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        paintPage(window);
        return 0;
    }
    // Computed for every message but meaningful only for WM_SIZE, which the next condition checks.
    const LONG_PTR minimized = wParam == SIZE_MINIMIZED;
    // The window's user data holds the last known state and starts at 0, so the first ordinary
    // WM_SIZE writes nothing. SIZE_MINIMIZED turns 0 into 1 and writes "window minimized"; a
    // second one changes nothing. A later SIZE_RESTORED or SIZE_MAXIMIZED turns it back to 0 and
    // writes "window restored".
    if (message == WM_SIZE && minimized != GetWindowLongPtrA(window, GWLP_USERDATA)) {
        SetWindowLongPtrA(window, GWLP_USERDATA, minimized);
        record(minimized ? "window minimized" : "window restored");
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered once, on the first call, and later windows reuse its atom. The window is
// made without WS_VISIBLE, so it stays hidden until somebody shows it through its handle. A
// failure yields null, which the browser object tolerates.
HWND createWindow() {
    static const ATOM windowClass = [] {
        WNDCLASSA description{};
        description.lpfnWndProc = windowProcedure;
        description.hInstance = module;
        description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        description.lpszClassName = "FenwixRecordingBrowser";
        return RegisterClassA(&description);
    }();
    return CreateWindowExA(0, MAKEINTATOM(windowClass), "recording browser", WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                           nullptr, module, nullptr);
}

// Implements the interface for callers that use its vtable directly. Methods that answer E_NOTIMPL
// write no line, so only the implemented ones can be seen in the record.
class RecordingBrowser final : public IWebBrowser2 {
public:
    // The window's real bounds become the starting place, so that setting one coordinate later
    // leaves the other three where Windows put them. Edges 100 and 900, for example, give left 100
    // and width 800.
    RecordingBrowser() : window_(createWindow()) {
        RECT bounds;
        if (window_ != nullptr && GetWindowRect(window_, &bounds)) {
            place_ = {bounds.left, bounds.top, bounds.right - bounds.left,
                      bounds.bottom - bounds.top};
        }
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        // These interfaces form a single inheritance chain, so one pointer serves them all.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser ||
            riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2) {
            *object = static_cast<IWebBrowser2*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The count is copied before the object deletes itself, as no member may be touched
    // afterwards. The window is not destroyed here; its procedure uses no pointer to the object
    // and goes on working.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            record("released");
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IWebBrowser
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoHome() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
    // Leaves a line such as "Navigate about:blank null 8 8209 0": no flags pointer, a string as
    // target frame, a byte array (8192 + 17) as post data and an empty variant for the headers.
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame,
                                       VARIANT* postData, VARIANT* headers) override {
        lastPage = narrow(url);
        record("Navigate " + lastPage + " " + variantType(flags) + " " + variantType(targetFrame) +
               " " + variantType(postData) + " " + variantType(headers));
        if (window_ != nullptr) {
            // Only marks the window for repainting; the new address appears once the owning thread
            // handles messages. TRUE has the background erased, so no remains of a longer address
            // stay behind.
            InvalidateRect(window_, nullptr, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Left(LONG*) override { return E_NOTIMPL; }
    // The pointer passed along selects which of the four coordinates changes; the other put
    // methods for the place work the same way.
    HRESULT STDMETHODCALLTYPE put_Left(LONG value) override {
        return place("put_Left", value, &place_.left);
    }
    HRESULT STDMETHODCALLTYPE get_Top(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Top(LONG value) override {
        return place("put_Top", value, &place_.top);
    }
    HRESULT STDMETHODCALLTYPE get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Width(LONG value) override {
        return place("put_Width", value, &place_.width);
    }
    HRESULT STDMETHODCALLTYPE get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Height(LONG value) override {
        return place("put_Height", value, &place_.height);
    }
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }

    // IWebBrowserApp
    HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* window) override {
        // Written before the outcome is known, so a refused request shows in the record too.
        record("get_HWND");
        // The variable is read on each call, and any non-empty value counts, even "0".
        if (!environment("FENWIX_TEST_BROWSER_NO_WINDOW").empty() || window_ == nullptr) {
            return E_FAIL;
        }
        *window = reinterpret_cast<SHANDLE_PTR>(window_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Recorded only; the window's own visibility does not change. VARIANT_TRUE is -1, so showing
    // the browser reads "put_Visible -1".
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) override {
        return put("put_Visible", value);
    }
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL value) override {
        return put("put_StatusBar", value);
    }
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override { return E_NOTIMPL; }
    // Takes a plain int, not a VARIANT_BOOL, so the number is written just as the caller gave it.
    HRESULT STDMETHODCALLTYPE put_ToolBar(int value) override { return put("put_ToolBar", value); }
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL value) override {
        return put("put_MenuBar", value);
    }
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }

    // IWebBrowser2
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL value) override {
        return put("put_RegisterAsBrowser", value);
    }
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL value) override {
        return put("put_AddressBar", value);
    }
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL value) override {
        return put("put_Resizable", value);
    }

private:
    // Common end of the property setters: name, space, decimal value, and success in every case.
    HRESULT put(const char* name, long value) {
        record(std::string(name) + " " + std::to_string(value));
        return S_OK;
    }

    // The window takes the place it is given, so that it stands where the browser's would.
    HRESULT place(const char* name, LONG value, LONG* field) {
        *field = value;
        // The field is stored first because the move uses all four values. With a place of 100,
        // 100, 800 x 600, put_Left(50) moves the window to 50, 100 and keeps the size. The flags
        // leave the stacking order and the active window alone.
        if (window_ != nullptr) {
            SetWindowPos(window_, nullptr, place_.left, place_.top, place_.width, place_.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return put(name, value);
    }

    // Starts at 1, the reference that CreateInstance holds and gives up.
    std::atomic<ULONG> references_{1};
    HWND window_;
    struct {
        LONG left = 0, top = 0, width = 0, height = 0;
    } place_;
};

// Lives in static storage and counts no references, which is why QueryInterface does not call
// AddRef and Release never deletes.
class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One factory for the life of the process.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        // Comes before the constructor, so the line precedes anything the new window writes, and
        // after the aggregation check, so a refused request leaves no line.
        record("created");
        RecordingBrowser* browser = new RecordingBrowser();
        const HRESULT result = browser->QueryInterface(riid, object);
        // Drops the creator's reference. After a successful query the count goes from 2 to 1, and
        // that one belongs to the caller; after a failed one it goes from 1 to 0, so the object
        // deletes itself and writes "released".
        browser->Release();
        return result;
    }
    // Nothing to count, as the library never agrees to be unloaded.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The library's own handle, not that of the program that loaded it.
        module = instance;
    }
    return TRUE;
}

// The class identifier is ignored: whichever one the library is registered under, the same factory
// answers.
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID riid, void** object) {
    return factory.QueryInterface(riid, object);
}

// Never: the windows it made keep using its window procedure.
extern "C" HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
