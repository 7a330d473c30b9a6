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

// The reports of one game set (product) received on one day (UTC, "YYYY-MM-DD").
struct DayCount {
    std::optional<std::string> product;
    std::string day;
    std::int64_t count = 0;
};

// A group among the largest of its game set, with how many groups the game set has and the
// custom text of the group's first report.
struct GroupSummary {
    ReportGroup group;
    std::int64_t groupsOfGameSet = 0;
    std::optional<std::string> customText;
};

// The update checks of one game set and version on one day, counted from nginx's log.
struct CheckCount {
    std::string gameSet;
    std::string version;
    std::string day;
    std::int64_t count = 0;
};

// How far the checks' log has been counted: the file (its device and inode), the byte after the
// last line counted in it, and the lines read and found malformed in all files so far.
struct CheckLogPosition {
    std::string fileId;
    std::int64_t readTo = 0;
    std::int64_t lines = 0;
    std::int64_t malformed = 0;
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

    // The console's views (ConsoleSchema.h). Reports per game set and day, in no set order.
    virtual std::vector<DayCount> reportsPerDay() = 0;
    // The kTopGroups largest groups of each game set, largest first, then by first report.
    virtual std::vector<GroupSummary> topGroups() = 0;
    // The kLatestReports newest reports of each game set, newest first.
    virtual std::vector<StoredReport> latestReports() = 0;

    // The update checks' tables, made when missing, with the log's position at its start.
    virtual void createCheckTables() = 0;
    virtual CheckLogPosition checkLogPosition() = 0;
    // Adds counts and moves the log's position from from to to, in one transaction. Returns
    // false, and changes nothing, when the stored position is no longer from: another worker
    // counted those lines first.
    virtual bool addChecks(const CheckLogPosition& from, const CheckLogPosition& to,
                           const std::vector<CheckCount>& counts) = 0;
    // Every game set, version and day counted, in no set order.
    virtual std::vector<CheckCount> checkCounts() = 0;
};

// Opens (creating the file and the table when missing) the SQLite store at path.
std::unique_ptr<ReportStore> openSqliteStore(const std::string& path);
// Connects to PostgreSQL with a libpq connection string and creates the table when missing.
std::unique_ptr<ReportStore> openPostgresStore(const std::string& connection);

}  // namespace inbox

#endif
