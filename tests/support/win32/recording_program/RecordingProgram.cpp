// A stand-in for a browser and for the shell's handler of a page: writes how it was started into
// the folder named by FENWIX_TEST_LAUNCH_RECORDS, one file per start named by its process id:
//
//   its own path
//   the command line as the process received it
//   the show command its STARTUPINFO carries, or "none" without STARTF_USESHOWWINDOW
//   every argument after its own path as the usual parsing splits them, one a line
//
// The file appears whole under its final name.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), n, nullptr, nullptr);
    return result;
}

}  // namespace

int main() {
    char folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("FENWIX_TEST_LAUNCH_RECORDS", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return 2;
    }
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);

    std::string text = std::string(self) + "\n" + GetCommandLineA() + "\n";
    text += (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? std::to_string(startup.wShowWindow)
                                                          : std::string("none");
    text += "\n";
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        text += narrow(arguments[i]) + "\n";
    }
    LocalFree(arguments);

    const std::string base = std::string(folder, n) + "\\" + std::to_string(GetCurrentProcessId());
    HANDLE file = CreateFileA((base + ".part").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileA((base + ".part").c_str(), (base + ".launch").c_str()) ? 0 : 4;
}
