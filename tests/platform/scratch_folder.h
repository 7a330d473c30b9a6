// A folder of the test's own in the system's temporary folder, removed afterwards, and the
// symbolic links the tests plant in it. Linux makes links for anyone; Windows only with the
// right to (or in developer mode), and Wine only where it implements them, so a test that needs
// one asks makeLink and skips when the system makes none.
#ifndef FENWIX_TESTS_PLATFORM_SCRATCH_FOLDER_H
#define FENWIX_TESTS_PLATFORM_SCRATCH_FOLDER_H

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace scratch {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether path is a symbolic link (on Windows, any reparse point) itself.
inline bool isLink(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
#endif
}

// A link at link to the folder or file target; false when the system made none.
inline bool makeLink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && isLink(link);
#else
    std::error_code error;
    if (folder) {
        std::filesystem::create_directory_symlink(target, link, error);
    } else {
        std::filesystem::create_symlink(target, link, error);
    }
    return !error;
#endif
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const std::filesystem::path dir = base / ("fenwix-scratch-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(dir, error)) {
                dir_ = dir.string();
            }
        }
        ASSERT_FALSE(dir_.empty());
    }

    void TearDown() override {
        if (!dir_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(dir_, error);
        }
    }

    // name inside the folder, with the system's own separator.
    std::string path(const std::string& name) const {
        return (std::filesystem::path(dir_) / name).make_preferred().string();
    }

    std::string dir_;
};

}  // namespace scratch

#endif
