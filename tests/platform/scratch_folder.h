// A folder of the test's own in the system's temporary folder, removed afterwards, and the
// symbolic links the tests plant in it (tests/support/Links.h).
#ifndef FENWIX_TESTS_PLATFORM_SCRATCH_FOLDER_H
#define FENWIX_TESTS_PLATFORM_SCRATCH_FOLDER_H

#include "tests/support/Links.h"

#include <gtest/gtest.h>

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

using fenwix_test::isLink;
using fenwix_test::makeLink;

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
