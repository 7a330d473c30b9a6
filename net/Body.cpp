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

bool checkBody(core::SocketInputStream& in, std::int64_t length, BodyCheck& check) {
    try {
        return readPieces(
                   in, length,
                   [&check](const char* bytes, int size) { return check.add(bytes, size); }) &&
               check.accept();
    } catch (const core::Exception&) {
        return false;
    }
}

bool saveBody(core::SocketInputStream& in, std::int64_t length, const std::string& path,
              BodyCheck* check) {
    const platform::HANDLE file =
        platform::CreateFileA(path.c_str(), platform::kGenericWrite, 0, nullptr,
                              platform::kCreateAlways, platform::kFileAttributeNormal, 0);
    if (file == platform::kInvalidHandle) {
        return false;
    }
    bool whole = false;
    try {
        whole = readPieces(in, length, [file, check](const char* bytes, int size) {
            return (check == nullptr || check->add(bytes, size)) &&
                   platform::WriteFile(file, bytes, static_cast<platform::DWORD>(size), nullptr,
                                       nullptr);
        });
    } catch (const core::Exception&) {
        // Cut off, out of time or past a limit: the file goes below.
    }
    whole = platform::CloseHandle(file) && whole && (check == nullptr || check->accept());
    if (!whole) {
        platform::DeleteFileA(path.c_str());
    }
    return whole;
}

bool readWholeBody(core::SocketInputStream& in, std::int64_t length, std::uint64_t limit,
                   std::string* text) {
    text->clear();
    try {
        if (length > 0) {
            if (static_cast<std::uint64_t>(length) > limit) {
                return false;
            }
            return readPieces(in, length, [text](const char* bytes, int size) {
                text->append(bytes, static_cast<std::size_t>(size));
                return true;
            });
        }
        // One byte past the limit tells a body that is too long from one that just fits.
        in.setReadLimit(limit + 1);
        char piece[4096];
        for (int got; (got = in.read(piece, 0, sizeof piece)) > 0;) {
            text->append(piece, static_cast<std::size_t>(got));
        }
        in.setReadLimit(core::SocketInputStream::kNoReadLimit);
        return text->size() <= limit;
    } catch (const core::Exception&) {
        return false;
    }
}

}  // namespace net
