// Where the inbox keeps reports: a SQLite file, or a PostgreSQL database. Both have the same
// table and answer the same queries (Schema.h); every value reaches SQL as a bound parameter.
#ifndef FENWIX_TOOLS_REPORT_INBOX_REPORT_STORE_H
#define FENWIX_TOOLS_REPORT_INBOX_REPORT_STORE_H

#include "ReportFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace inbox {

// A report as stored: when it came (UTC, "YYYY-MM-DDTHH:MM:SSZ"), its fields, the signature of
// its custom text, and the decoded text exactly as posted.
struct StoredReport {
    std::int64_t id = 0;
    std::string receivedAt;
    ReportFields fields;
    std::string signature;
    std::string raw;
};

// The reports of one game set (product) and one signature.
struct ReportGroup {
    std::optional<std::string> product;
    std::string signature;
    std::int64_t count = 0;
    std::int64_t firstId = 0;
    std::string firstAt;
    std::string lastAt;
};

// What a store throws when it cannot do what was asked; a report it throws for is not stored.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReportStore {
public:
    virtual ~ReportStore() = default;
    // Stores the report (its id is ignored) and returns its id once the report is committed.
    virtual std::int64_t add(const StoredReport& report) = 0;
    // Every report, oldest first.
    virtual std::vector<StoredReport> reports() = 0;
    // Every group, largest first, then by its first report.
    virtual std::vector<ReportGroup> groups() = 0;
};

// Opens (creating the file and the table when missing) the SQLite store at path.
std::unique_ptr<ReportStore> openSqliteStore(const std::string& path);
// Connects to PostgreSQL with a libpq connection string and creates the table when missing.
std::unique_ptr<ReportStore> openPostgresStore(const std::string& connection);

}  // namespace inbox

#endif
