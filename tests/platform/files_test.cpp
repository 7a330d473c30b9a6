// Files named by path: writing a whole file, reading it at offsets, folders, and never writing
// through a link.
#include "platform/Files.h"
#include "platform/Folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace files_test {
namespace {

namespace fs = std::filesystem;
using platform::CloseHandle;
using platform::CreateDirectoryA;
using platform::CreateFileA;
using platform::DeleteFileA;
using platform::DWORD;
using platform::Folder;
using platform::GetFileSizeEx;
using platform::HANDLE;
using platform::kCreateAlways;
using platform::kFileAttributeNormal;
using platform::kGenericWrite;
using platform::kHFileError;
using platform::kInvalidHandle;
using platform::kOfExist;
using platform::OFSTRUCT;
using platform::OpenFile;
using platform::readFileAt;
using platform::RemoveDirectoryA;
using platform::WriteFile;
using scratch::readFile;
using scratch::writeFile;

// Files are written through the library under named() and mostly checked through path() and the
// scratch helpers, so an error in the library's path handling cannot hide itself.
class Files : public scratch::ScratchFolder {
protected:
    // The path in the library's own form: backslashes, whatever the system.
    std::string named(const std::string& name) const { return dir_ + "\\" + name; }

    // Share mode 0 means that on Windows nobody else can open the file until the handle is closed,
    // so tests close it before reading it back.
    static HANDLE create(const std::string& path) {
        return CreateFileA(path.c_str(), kGenericWrite, 0, nullptr, kCreateAlways,
                           kFileAttributeNormal, 0);
    }

    // A short write counts as a failure, even when WriteFile itself reports success.
    static bool write(HANDLE file, const std::string& bytes) {
        DWORD written = 0;
        return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
};

TEST_F(Files, WrittenBytesReadBackAtAnyOffset) {
    // The pattern repeats every 251 bytes, a prime, so blocks at power-of-two offsets differ from
    // each other. Offset 131072, for instance, starts with 99 and offset 0 with 0, and a read from
    // the wrong block is noticed.
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    const HANDLE file = create(named("data.bin"));
    ASSERT_NE(kInvalidHandle, file);
    ASSERT_TRUE(write(file, bytes));
    std::uint64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(bytes.size(), size);
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(bytes, readFile(path("data.bin")));

    const Folder folder = Folder::open(dir_);
    const HANDLE reader = folder.openFile("data.bin");
    ASSERT_NE(kInvalidHandle, reader);
    // The amount got is the smaller of the amount wanted and what is left: at 199990 only 10 of
    // the 200000 bytes remain.
    struct At {
        std::uint64_t offset;
        DWORD wanted;
        DWORD got;
    };
    // The last two: a read across the end gets what is there, one at the end gets nothing.
    for (const At at :
         {At{0, 100, 100}, At{131072, 4096, 4096}, At{199990, 100, 10}, At{200000, 100, 0}}) {
        std::vector<char> buffer(at.wanted);
        // Starts at a value no row expects, so the call has to set the count itself, also when it
        // reads nothing.
        DWORD read = 12345;
        // Reading at the very end still has to return true; only the count of 0 tells that nothing
        // was left.
        ASSERT_TRUE(readFileAt(reader, buffer.data(), at.wanted, at.offset, &read)) << at.offset;
        ASSERT_EQ(at.got, read) << at.offset;
        // For the last row substr starts at exactly the string's size, which is allowed and gives
        // an empty string; a larger offset would throw.
        EXPECT_EQ(bytes.substr(at.offset, at.got), std::string(buffer.data(), read)) << at.offset;
    }
    EXPECT_TRUE(CloseHandle(reader));
}

TEST_F(Files, CreatingAgainEmptiesTheFile) {
    HANDLE file = create(named("page.html"));
    ASSERT_TRUE(write(file, "a longer first content"));
    CloseHandle(file);
    // The second content is shorter on purpose: without emptying, the file would hold "shortger
    // first content".
    file = create(named("page.html"));
    ASSERT_TRUE(write(file, "short"));
    CloseHandle(file);
    EXPECT_EQ("short", readFile(path("page.html")));
}

// Each call departs from create() in one argument, the access in the first and the disposition in
// the second, so each refusal has a single cause. The last check matters because the first call
// asks for kCreateAlways: it must be refused before the file is emptied.
TEST_F(Files, OnlyWritingACreatedFileIsOffered) {
    writeFile(path("kept.txt"), "kept");
    constexpr DWORD kGenericRead = 0x80000000;
    constexpr DWORD kOpenExisting = 3;
    EXPECT_EQ(kInvalidHandle, CreateFileA(named("kept.txt").c_str(), kGenericRead, 0, nullptr,
                                          kCreateAlways, kFileAttributeNormal, 0));
    EXPECT_EQ(kInvalidHandle, CreateFileA(named("kept.txt").c_str(), kGenericWrite, 0, nullptr,
                                          kOpenExisting, kFileAttributeNormal, 0));
    EXPECT_EQ("kept", readFile(path("kept.txt")));
}

TEST_F(Files, FoldersAreMadeAndRemovedOnlyWhenEmpty) {
    ASSERT_TRUE(CreateDirectoryA(named("ads").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(named("ads").c_str(), nullptr));
    const HANDLE file = create(named("ads\\7.zip"));
    ASSERT_NE(kInvalidHandle, file);
    CloseHandle(file);
    // The forward slash here shows that the backslash in the library's path was taken as a
    // separator and not as part of a file name.
    EXPECT_TRUE(fs::is_regular_file(path("ads/7.zip")));

    // The folder still holds 7.zip, so removing it has to fail; the same call succeeds below once
    // the file is deleted.
    EXPECT_FALSE(RemoveDirectoryA(named("ads").c_str()));
    EXPECT_FALSE(DeleteFileA(named("ads\\missing").c_str()));
    EXPECT_TRUE(DeleteFileA(named("ads\\7.zip").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(named("ads").c_str()));
    EXPECT_FALSE(fs::exists(path("ads")));
}

TEST_F(Files, OpenFileFindsFilesOnly) {
    writeFile(path("there.txt"), "x");
    fs::create_directories(path("folder"));
    OFSTRUCT info;
    // With the Win32 meaning of this flag the file is opened only to see that it exists and is
    // closed again, so the result is not a handle to close.
    EXPECT_NE(kHFileError, OpenFile(named("there.txt").c_str(), &info, kOfExist));
    EXPECT_EQ(kHFileError, OpenFile(named("folder").c_str(), &info, kOfExist));
    EXPECT_EQ(kHFileError, OpenFile(named("missing.txt").c_str(), &info, kOfExist));
}

// The refusal must leave both ends alone: the target keeps its text, and the link is neither
// replaced by a new file nor removed.
TEST_F(Files, CreatingNeverWritesThroughALink) {
    writeFile(path("target.txt"), "kept");
    if (!scratch::makeLink(path("target.txt"), path("link.txt"), false)) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    EXPECT_EQ(kInvalidHandle, create(named("link.txt")));
    EXPECT_EQ("kept", readFile(path("target.txt")));
    EXPECT_TRUE(scratch::isLink(path("link.txt")));
}

// The folders differ from one machine and user to the next, so only their being absolute is
// checked, not their value or whether they exist.
TEST_F(Files, UserFoldersAreAbsolute) {
    for (const std::string& folder : {platform::homeFolder(), platform::userCacheFolder()}) {
        EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
    }
}

}  // namespace
}  // namespace files_test
