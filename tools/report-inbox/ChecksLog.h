// The update checks' log that nginx writes (CheckLine.h), counted into the store: each call reads
// only the lines added since the last one, from the position the store keeps, and adds them to
// the daily counts in the same transaction that moves the position, so no line is counted twice
// or lost when the worker stops in between.
//
// A log rotated by renaming (logrotate's default: FILE becomes FILE.1 and nginx reopens FILE) is
// noticed by its inode: what was not yet read of the old file is read from FILE.1 when it is
// still there, then the new file from its start. A log truncated in place (copytruncate) is
// noticed by being shorter than the position, and read from its start.
#ifndef FENWIX_TOOLS_REPORT_INBOX_CHECKS_LOG_H
#define FENWIX_TOOLS_REPORT_INBOX_CHECKS_LOG_H

#include "ReportStore.h"

#include <cstddef>
#include <string>

namespace inbox {

// The largest piece of the log read into memory at once; one transaction each.
constexpr std::size_t kChecksLogPieceBytes = 1 << 20;
// How much of the log one reading takes at most (whole pieces), so that a request after a long
// pause, or the first one on a large log, is answered in seconds; the next reading goes on.
constexpr std::size_t kChecksLogBytesPerReading = 64 * kChecksLogPieceBytes;

class ChecksLog {
public:
    // Makes the store's check tables when missing.
    ChecksLog(std::string path, ReportStore& store,
              std::size_t bytesPerReading = kChecksLogBytesPerReading);

    // Counts the lines added since the last call. Returns an empty text, or why the log could not
    // be read (it is missing, say): the counts so far stay. Throws StoreError when the store fails.
    std::string ingest();
    // Whether the last ingest() stopped at bytesPerReading with lines left to read.
    bool behind() const { return behind_; }

    const std::string& path() const { return path_; }

private:
    // Reads file from the stored position on, in pieces, to its last complete line; at its
    // end also a last line without a line end when finished is set (a file nginx no longer
    // writes). Returns false when another worker moved the position first, or when the
    // reading's budget is spent.
    bool readFrom(int fd, const std::string& fileId, bool finished);

    std::string path_;
    ReportStore& store_;
    std::size_t bytesPerReading_;
    std::size_t budget_ = 0;
    bool behind_ = false;
};

}  // namespace inbox

#endif
