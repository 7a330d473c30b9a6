// The Windows side of the browser tests: registry keys set for a test and put back after it,
// the records of the recording automation object and of the recording program, and the folder
// the test programs and their stand-ins are built into.
//
// Every program this one starts runs in one job with it, so that the tests can wait until all
// of them have ended before they count what was started.
#ifndef FENWIX_TESTS_SUPPORT_WIN32_BROWSER_STAND_IN_H
#define FENWIX_TESTS_SUPPORT_WIN32_BROWSER_STAND_IN_H

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {

// The folder of this test program, where its stand-ins are built too.
inline std::string programFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::string(path, n)).parent_path().string();
}

// Sets an environment variable of this process (and of what it starts) for the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
        char old[4096];
        const DWORD n = GetEnvironmentVariableA(name_.c_str(), old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_) {
            old_.assign(old, n);
        }
        SetEnvironmentVariableA(name_.c_str(), value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// A fresh folder below the temporary folder, removed with its contents at the end.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& prefix) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        path_ = std::string(temp) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++serial);
        std::filesystem::create_directories(path_);
    }
    ~ScopedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A registry key, with everything below it, taken away for the scope and put back as it was at
// the end; the test fills it as it needs in between.
class ScopedRegistryKey {
public:
    ScopedRegistryKey(HKEY root, std::string name) : root_(root), name_(std::move(name)) {
        static int serial = 0;
        backup_ = "Software\\FenwixTestBackup\\" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(++serial);
        HKEY original;
        if (RegOpenKeyExA(root_, name_.c_str(), 0, KEY_READ, &original) == ERROR_SUCCESS) {
            HKEY backup;
            RegCreateKeyExA(HKEY_CURRENT_USER, backup_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &backup, nullptr);
            existed_ = RegCopyTreeA(original, nullptr, backup) == ERROR_SUCCESS;
            RegCloseKey(backup);
            RegCloseKey(original);
        }
        RegDeleteTreeA(root_, name_.c_str());
        RegDeleteKeyA(root_, name_.c_str());
    }
    ~ScopedRegistryKey() {
        RegDeleteTreeA(root_, name_.c_str());
        RegDeleteKeyA(root_, name_.c_str());
        if (existed_) {
            HKEY original;
            HKEY backup;
            RegCreateKeyExA(root_, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &original,
                            nullptr);
            RegOpenKeyExA(HKEY_CURRENT_USER, backup_.c_str(), 0, KEY_READ, &backup);
            RegCopyTreeA(backup, nullptr, original);
            RegCloseKey(backup);
            RegCloseKey(original);
        }
        RegDeleteTreeA(HKEY_CURRENT_USER, backup_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, backup_.c_str());
    }
    ScopedRegistryKey(const ScopedRegistryKey&) = delete;
    ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

    // Sets a string value of the key or of a key below it (subkey empty: the key itself; name
    // empty: the default value).
    void set(const std::string& subkey, const std::string& name, const std::string& value,
             DWORD type = REG_SZ) const {
        const std::string path = subkey.empty() ? name_ : name_ + "\\" + subkey;
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name.empty() ? nullptr : name.c_str(), 0, type,
                                                reinterpret_cast<const BYTE*>(value.c_str()),
                                                static_cast<DWORD>(value.size() + 1)));
        RegCloseKey(key);
    }

private:
    HKEY root_;
    std::string name_;
    std::string backup_;
    bool existed_ = false;
};

inline std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// One start of the recording program.
struct Launch {
    std::string program;
    std::string commandLine;
    // The show command of its STARTUPINFO, "none" when it carries none.
    std::string show;
    // After the program's own path.
    std::vector<std::string> arguments;
};

// The job every program started from the test program runs in, this one included. Wine starts
// the desktop's own program from the first process that needs the desktop; it is started first,
// so that it stays outside.
inline HANDLE testJob() {
    static const HANDLE job = [] {
        GetDesktopWindow();
        HANDLE created = CreateJobObjectA(nullptr, nullptr);
        AssignProcessToJobObject(created, GetCurrentProcess());
        return created;
    }();
    return job;
}

// Whether a program started from this one still runs.
inline bool anyStartedProgramRuns() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(testJob(), JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr)) {
        return false;
    }
    return accounting.ActiveProcesses > 1;
}

// The folder the recording program writes its starts into, named to it through the environment
// for the scope.
class LaunchRecords {
public:
    LaunchRecords() : folder_("fenwix-launches"), variable_("FENWIX_TEST_LAUNCH_RECORDS", path()) {
        testJob();
    }

    const std::string& path() const { return folder_.path(); }

    std::vector<Launch> launches() const {
        std::vector<Launch> found;
        for (const auto& entry : std::filesystem::directory_iterator(path())) {
            if (entry.path().extension() != ".launch") {
                continue;
            }
            const std::vector<std::string> lines = readLines(entry.path().string());
            if (lines.size() < 3) {
                continue;
            }
            found.push_back(Launch{lines[0], lines[1], lines[2],
                                   std::vector<std::string>(lines.begin() + 3, lines.end())});
        }
        return found;
    }

    // Waits (at most 10 s) until every program started from this one has ended, then returns
    // every start recorded. The library returns only once what it starts exists.
    std::vector<Launch> settle() const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (anyStartedProgramRuns() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(anyStartedProgramRuns()) << "a started program still runs";
        return launches();
    }

private:
    ScopedFolder folder_;
    ScopedEnvironment variable_;
};

inline std::string recordingProgram() {
    return programFolder() + "\\recording_program.exe";
}

// Where a page of width x height goes, worked out here from the system's own metrics and screen.
struct SystemPlacement {
    int left;
    int top;
    int width;
    int height;
};

inline SystemPlacement systemPlacement(int width, int height) {
    HDC screen = GetDC(nullptr);
    const int screenWidth = GetDeviceCaps(screen, HORZRES);
    const int screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    const int outerWidth = width + 2 * GetSystemMetrics(SM_CXFRAME);
    const int outerHeight =
        height + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    return SystemPlacement{screenWidth / 2 - outerWidth / 2, screenHeight / 2 - outerHeight / 2,
                           outerWidth, outerHeight};
}

// Whether this process can make a top-level window at all.
inline bool windowsCanBeMade() {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    if (window != nullptr) {
        DestroyWindow(window);
    }
    return window != nullptr;
}

// The key the automation class is registered under.
constexpr const char* kExplorerClassKey =
    "Software\\Classes\\CLSID\\{0002DF01-0000-0000-C000-000000000046}";

}  // namespace fenwix_test

#endif
