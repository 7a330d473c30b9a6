/*
 * Counts the log's lines into the store one piece at a time. ingest compares the open log's
 * identity with the stored position, finishes the renamed file if the position still points there,
 * then goes on in the current one; readFrom does the work for both. The position is read from the
 * store again before each piece, and addChecks is given the position it moves from, so a false
 * from it ends the reading. Only the budget and the behind flag are kept here.
 */
#include "ChecksLog.h"

#include "CheckLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace inbox {

namespace {

// Owns the descriptor and closes it at the end of its scope; copies are ruled out because two
// owners would close the same descriptor.
class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int fd() const { return fd_; }
    // The file's device and inode, which stay when it is renamed; empty when it is not open.
    std::string id() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
            return "";
        }
        // An inode number is unique only within its device, hence both.
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }

private:
    int fd_;
};

std::int64_t sizeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// Up to kChecksLogPieceBytes from offset; fewer only at the file's end.
std::string piece(int fd, std::int64_t offset) {
    std::string bytes(kChecksLogPieceBytes, '\0');
    std::size_t got = 0;
    // pread may return less than asked before the end, so it is repeated until the piece is full;
    // readFrom takes a short piece for the file's end.
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

ChecksLog::ChecksLog(std::string path, ReportStore& store, std::size_t bytesPerReading)
    : path_(std::move(path)), store_(store), bytesPerReading_(bytesPerReading) {
    store_.createCheckTables();
}

std::string ChecksLog::ingest() {
    // Set once per call, so the rotated file and the current one share the budget.
    budget_ = bytesPerReading_;
    behind_ = false;
    const File log(path_);
    const std::string id = log.id();
    if (id.empty()) {
        return "cannot read " + path_ + ": " + std::strerror(errno);
    }
    const CheckLogPosition at = store_.checkLogPosition();
    // An empty fileId is the starting row's: no earlier file needs finishing.
    if (!at.fileId.empty() && at.fileId != id) {
        const File rotated(path_ + ".1");
        // The id is compared because FILE.1 may be another file by now. When readFrom stops early
        // the new file must wait: moving the position to it would lose the old file's remaining
        // lines.
        if (rotated.id() == at.fileId && !readFrom(rotated.fd(), at.fileId, true)) {
            return "";
        }
    }
    readFrom(log.fd(), id, false);
    return "";
}

bool ChecksLog::readFrom(int fd, const std::string& fileId, bool finished) {
    for (;;) {
        const CheckLogPosition from = store_.checkLogPosition();
        const std::int64_t size = sizeOf(fd);
        // Another file, or this one truncated: its lines start at 0.
        if (from.fileId != fileId || size < from.readTo) {
            // Copied so that the totals of lines and malformed lines run on across files; only the
            // place in the log starts again.
            CheckLogPosition start = from;
            start.fileId = fileId;
            start.readTo = 0;
            if (!store_.addChecks(from, start, {})) {
                return false;
            }
            // The position is read again, so the next addChecks moves from what the store now
            // holds.
            continue;
        }
        if (from.readTo >= size) {
            return true;
        }
        if (budget_ == 0) {
            behind_ = true;
            return false;
        }
        const std::string bytes = piece(fd, from.readTo);
        // The budget is unsigned, so it stops at 0; the last piece may go beyond it.
        budget_ -= std::min(budget_, bytes.size());
        std::size_t end = bytes.rfind('\n');
        // One past the last line end, or 0 when the piece holds no complete line.
        end = end == std::string::npos ? 0 : end + 1;
        if (end == 0 && bytes.size() == kChecksLogPieceBytes) {
            // No line is that long: what nginx never wrote counts as one malformed line.
            end = bytes.size();
        } else if (finished && bytes.size() < kChecksLogPieceBytes) {
            end = bytes.size();
        }
        if (end == 0) {
            // A line nginx is still writing.
            return true;
        }
        CheckLogPosition to = from;
        to.readTo = from.readTo + static_cast<std::int64_t>(end);
        // Equal checks in a piece are added up first: three lines with the same game set, version
        // and day become one count of 3.
        std::map<std::tuple<std::string, std::string, std::string>, std::int64_t> counted;
        for (std::size_t at = 0; at < end;) {
            // A last line without a line end finds npos and is cut at end.
            const std::size_t lineEnd = std::min(bytes.find('\n', at), end);
            const std::string_view line(bytes.data() + at, lineEnd - at);
            at = lineEnd + 1;
            // Malformed lines are included in this total.
            ++to.lines;
            const std::optional<CheckLine> check = readCheckLine(line);
            if (!check) {
                ++to.malformed;
                continue;
            }
            ++counted[{check->gameSet, check->version, check->day}];
        }
        std::vector<CheckCount> counts;
        for (const auto& [key, count] : counted) {
            counts.push_back(
                CheckCount{std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
        }
        if (!store_.addChecks(from, to, counts)) {
            return false;
        }
    }
}

}  // namespace inbox
