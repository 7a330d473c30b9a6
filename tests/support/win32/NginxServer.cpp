/*
 * Claims one slot folder of an nginx set up outside the program and holds it for the object's
 * life. The constructor walks the slots until a claim file opens unshared, then reads the port,
 * empties the root and notes how long the logs are. The destructor empties the root again and
 * gives up the claim.
 */
#include "tests/support/NginxServer.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fenwix_test {
namespace {

namespace fs = std::filesystem;

const char* const kFolderVariable = "FENWIX_TEST_NGINX";

// A log that does not exist yet counts as 0 bytes.
std::uint64_t sizeOf(const fs::path& file) {
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

// Leaves root empty; a file that cannot be removed stays for the next claim to try again.
void emptyFolder(const fs::path& root) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

NginxServer::NginxServer() {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr || *folder == '\0') {
        throw std::runtime_error(std::string(kFolderVariable) +
                                 " is not set: tools/windows/run-tests.sh starts nginx for the "
                                 "Windows test programs and names its folder there");
    }
    errorLog_ = (fs::path(folder) / "error.log").string();
    std::error_code unreadable;
    for (const fs::directory_entry& slot :
         fs::directory_iterator(fs::path(folder) / "slots", unreadable)) {
        // Held open without sharing: another server's claim makes this fail.
        const HANDLE claim =
            CreateFileA((slot.path() / "claim").string().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (claim == INVALID_HANDLE_VALUE) {
            continue;
        }
        claim_ = claim;
        std::ifstream(slot.path() / "port") >> port_;
        root_ = (slot.path() / "root").string();
        accessLog_ = (slot.path() / "access.log").string();
        emptyFolder(root_);
        // Nothing here truncates the logs, so their present lengths mark off what earlier claims
        // left in them.
        accessFrom_ = sizeOf(accessLog_);
        errorFrom_ = sizeOf(errorLog_);
        if (port_ > 0) {
            return;
        }
        // The destructor does not run when the constructor throws, so the claim is closed here.
        CloseHandle(claim);
        claim_ = nullptr;
        throw std::runtime_error("no port in " + (slot.path() / "port").string());
    }
    throw std::runtime_error("no free nginx slot in " + std::string(folder) +
                             (unreadable ? ": " + unreadable.message() : ""));
}

NginxServer::~NginxServer() {
    // Emptied while the claim is still held; after the close another server may already be filling
    // this folder.
    emptyFolder(root_);
    CloseHandle(claim_);
}

}  // namespace fenwix_test
