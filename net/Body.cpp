#include "net/Body.h"

#include "platform/Files.h"

#include <algorithm>
#include <memory>

namespace net {
namespace {

// Large enough that a download costs few system calls per mebibyte, small enough to be nothing
// beside the process.
constexpr std::int64_t kPieceBytes = 256 * 1024;

// Reads the body piece by piece, each piece whole, and hands it to keep; stops with false when
// keep does.
template <typename Keep>
bool readPieces(core::SocketInputStream& in, std::int64_t length, Keep keep) {
    const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    for (std::int64_t left = length; left > 0;) {
        const int size = static_cast<int>(std::min(left, kPieceBytes));
        in.readFully(piece.get(), size);
        if (!keep(piece.get(), size)) {
            return false;
        }
        left -= size;
    }
    return true;
}

}  // namespace

void discardBody(core::SocketInputStream& in, std::int64_t length) {
    readPieces(in, length, [](const char*, int) { return true; });
}

bool saveBody(core::SocketInputStream& in, std::int64_t length, const std::string& path) {
    const platform::HANDLE file =
        platform::CreateFileA(path.c_str(), platform::kGenericWrite, 0, nullptr,
                              platform::kCreateAlways, platform::kFileAttributeNormal, 0);
    if (file == platform::kInvalidHandle) {
        return false;
    }
    bool whole = false;
    try {
        whole = readPieces(in, length, [file](const char* bytes, int size) {
            return platform::WriteFile(file, bytes, static_cast<platform::DWORD>(size), nullptr,
                                       nullptr);
        });
    } catch (const core::Exception&) {
        // Cut off, out of time or past a limit: the file goes below.
    }
    whole = platform::CloseHandle(file) && whole;
    if (!whole) {
        platform::DeleteFileA(path.c_str());
    }
    return whole;
}

}  // namespace net
