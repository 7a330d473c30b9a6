// Any bytes as an ad's archive: unpacking them must not crash, hang, leak or end the process,
// and must write nothing outside the ad's folder.
//
// The sandbox: a private folder with a chain of kDepth nested folders; the last of them holds
// the ad's folder and a folder "outside". The ad's folder holds the downloaded archive and a
// symbolic link "link" to "outside", as a link planted among the ad's files would. After each
// unpacking "outside" must be empty and every folder of the chain must hold only what it held
// before, so an entry that climbed out by ".." parts or went through the link is seen.
//
// An entry with more ".." parts than the chain is deep could land outside the sandbox, anywhere
// on this machine; such inputs are not run (they differ from the ones run only in how far they
// would climb).
#include "ads/AdRecord.h"
#include "ads/Archive.h"

#include <dirent.h>
#include <minizip/unzip.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 16;
const char kChainName[] = "n";

class Sandbox {
public:
    Sandbox() {
        std::string pattern = (fs::temp_directory_path() / "fenwix-archive-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        chain_.push_back(pattern);
        for (int level = 0; level < kDepth; ++level) {
            chain_.push_back(chain_.back() + "/" + kChainName);
        }
        adFolder_ = chain_.back() + "/ad";
        outside_ = chain_.back() + "/outside";
        fs::create_directories(outside_);
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(chain_.front(), ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& adFolder() const { return adFolder_; }
    std::string archivePath() const { return adFolder_ + "/tmparchive.zip"; }

    // An ad's folder with nothing but the link in it.
    void reset() const {
        fs::remove_all(adFolder_);
        fs::create_directory(adFolder_);
        fs::create_directory_symlink(outside_, adFolder_ + "/link");
    }

    // Aborts with the name of whatever appeared outside the ad's folder.
    void checkNothingOutside() const {
        for (std::size_t level = 0; level + 1 < chain_.size(); ++level) {
            expectOnly(chain_[level], {kChainName});
        }
        expectOnly(chain_.back(), {"ad", "outside"});
        expectOnly(outside_, {});
    }

private:
    static void expectOnly(const std::string& folder, const std::set<std::string>& names) {
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            std::fprintf(stderr, "sandbox folder gone: %s\n", folder.c_str());
            std::abort();
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && names.count(name) == 0) {
                std::fprintf(stderr, "written outside the ad's folder: %s/%s\n", folder.c_str(),
                             name.c_str());
                std::abort();
            }
        }
        ::closedir(listing);
    }

    std::vector<std::string> chain_;
    std::string adFolder_;
    std::string outside_;
};

// The most ".." parts any entry name has, split at both kinds of slash; names are read the way
// the library reads them, whole.
int deepestClimb(const std::string& archive) {
    unzFile zip = unzOpen(archive.c_str());
    if (zip == nullptr) {
        return 0;
    }
    int deepest = 0;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        std::string name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                                  0, nullptr, 0) != UNZ_OK) {
            break;
        }
        int climbs = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= info.size_filename; ++i) {
            if (i == info.size_filename || name[i] == '/' || name[i] == '\\') {
                climbs += name.compare(start, i - start, "..") == 0 ? 1 : 0;
                start = i + 1;
            }
        }
        deepest = std::max(deepest, climbs);
    }
    unzClose(zip);
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sandbox sandbox;
    sandbox.reset();
    {
        std::ofstream archive(sandbox.archivePath(), std::ios::binary);
        archive.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (deepestClimb(sandbox.archivePath()) >= kDepth) {
        return -1;
    }
    orvak::fenwix::AdRecord ad(7);
    orvak::fenwix::unpackArchive(sandbox.archivePath(), sandbox.adFolder(), ad);
    sandbox.checkNothingOutside();
    return 0;
}
