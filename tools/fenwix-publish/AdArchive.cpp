/*
 * Packs a folder in two passes: it first lists and sorts everything the folder holds, then writes
 * one zip entry per item, with each file read whole into memory. The list is complete before the
 * archive is created, so a link or device in the folder throws while the target path is still
 * untouched.
 */
#include "AdArchive.h"

#include <minizip/zip.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace publish {
namespace {

struct Entry {
    // Inside the archive, with '/' between parts and after a folder's name.
    std::string name;
    std::filesystem::path source;
    bool folder;
};

std::vector<Entry> entriesOf(const std::filesystem::path& folder) {
    std::vector<Entry> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(folder);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::filesystem::path& path = it->path();
        // Relative to the packed folder and with '/' on every platform: for the folder /work/ad,
        // the file /work/ad/img/a.png becomes img/a.png.
        const std::string name = path.lexically_relative(folder).generic_string();
        // Describes a link itself, not its target, so a link ends in the throw below.
        const auto status = it->symlink_status();
        if (std::filesystem::is_directory(status)) {
            entries.push_back({name + "/", path, true});
        } else if (std::filesystem::is_regular_file(status)) {
            entries.push_back({name, path, false});
        } else {
            throw std::runtime_error(path.string() + ": neither a file nor a folder (links are " +
                                     "not followed)");
        }
    }
    // Directory iteration has no defined order. A prefix sorts before longer names, which puts
    // img/ ahead of img/a.png.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[65536];
    // The last, short block fails the read but still has a count: 70000 bytes come as 65536, then
    // 4464, then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    // An empty file reaches its end too; one that could not be opened does not.
    if (!in.eof() || in.bad()) {
        throw std::runtime_error(path.string() + ": cannot be read");
    }
    return bytes;
}

}  // namespace

void writeAdArchive(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    const std::vector<Entry> entries = entriesOf(folder);
    // The narrow name: on Windows a path's own is wide, which minizip does not take.
    zipFile zip = zipOpen64(archive.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw std::runtime_error(archive.string() + ": cannot be written");
    }
    bool written = true;
    for (const Entry& entry : entries) {
        // 1980-01-01 00:00, the first time a zip entry can hold.
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
        const std::string bytes = entry.folder ? std::string() : contentsOf(entry.source);
        written =
            zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.folder ? 0 : Z_DEFLATED, Z_BEST_COMPRESSION, 0) == ZIP_OK &&
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
            zipCloseFileInZip(zip) == ZIP_OK;
        if (!written) {
            break;
        }
    }
    // Closing comes first in the condition so that the archive is also closed after a failed
    // entry.
    if (zipClose(zip, nullptr) != ZIP_OK || !written) {
        throw std::runtime_error(archive.string() + ": cannot be written");
    }
}

}  // namespace publish
