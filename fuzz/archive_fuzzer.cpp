// Any bytes as an ad's archive: unpacking them must not crash, hang, leak or end the process,
// must stay within the fuzzer's memory limit, and must write nothing outside the ad's folder.
//
// The sandbox: a private folder with a chain of kDepth nested folders; the last of them holds
// the ads folder and a folder "outside" with a page and a file in it. Each input is unpacked
// twice:
// - straight into a folder "planted" of the ads folder that holds symbolic links to "outside"
//   and to its file, as links planted among an ad's files would be;
// - as an ad fetched the library's way, whose place in the ads folder is taken by a link to
//   "outside".
// Afterwards "outside" must hold what it held, unchanged, and every folder of the chain only
// what it held before, so an entry that climbed out by ".." parts or went through a link is
// seen.
//
// An entry with more ".." parts than the chain is deep could land outside the sandbox, anywhere
// on this machine; such inputs are not run (they differ from the ones run only in how far they
// would climb).
#include "ads/AdFetch.h"
#include "ads/Archive.h"
#include "platform/Folder.h"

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
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 16;
const char kChainName[] = "n";

const char kPage[] = "<html>outside</html>";
const char kTarget[] = "target";

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        ads_ = chain_.back() + "/ads";
        outside_ = chain_.back() + "/outside";
        fs::create_directories(outside_);
        writeFile(outside_ + "/index.html", kPage, sizeof kPage - 1);
        writeFile(outside_ + "/target.txt", kTarget, sizeof kTarget - 1);
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(chain_.front(), ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& ads() const { return ads_; }
    std::string planted() const { return ads_ + "/planted"; }

    // An ads folder with the links in place, and nothing else.
    void reset() const {
        fs::remove_all(ads_);
        fs::create_directories(planted());
        fs::create_directory_symlink(outside_, planted() + "/link");
        fs::create_directory_symlink(outside_, planted() + "/img");
        fs::create_symlink(outside_ + "/target.txt", planted() + "/page.txt");
        fs::create_directory_symlink(outside_, ads_ + "/7");
    }

    // Aborts with the name of whatever appeared or changed outside the ads folder.
    void checkNothingOutside() const {
        for (std::size_t level = 0; level + 1 < chain_.size(); ++level) {
            expectOnly(chain_[level], {kChainName});
        }
        expectOnly(chain_.back(), {"ads", "outside"});
        expectOnly(outside_, {"index.html", "target.txt"});
        if (readFile(outside_ + "/index.html") != kPage ||
            readFile(outside_ + "/target.txt") != kTarget) {
            std::fprintf(stderr, "a file outside the ad's folder was changed\n");
            std::abort();
        }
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
    std::string ads_;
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
    const std::string archive = sandbox.ads() + "/archive.zip";
    writeFile(archive, data, size);
    if (deepestClimb(archive) >= kDepth) {
        return -1;
    }
    const platform::Folder ads = platform::Folder::open(sandbox.ads());
    ads::unpackArchive(ads, "archive.zip", ads.openFolder("planted"));
    sandbox.checkNothingOutside();

    ads::AdFetch fetch(ads, 7);
    writeFile(sandbox.ads() + "/" + platform::nativePath(fetch.archiveName()), data, size);
    fetch.unpackAndPlace();
    sandbox.checkNothingOutside();
    return 0;
}
