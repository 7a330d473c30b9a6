/*
 * Keeps reports and counts of update checks in one SQLite file behind the ReportStore interface.
 * The constructor opens the connection, sets it up and creates the reports table; the tables for
 * update checks come from createCheckTables, which must have run on the file before the check
 * methods are used. Queries prepare a statement, bind values as text, step through the rows and
 * copy the columns out. SQLite's failures leave as StoreError, by way of check and fail, which
 * read the message from the shared connection.
 */
#include "ConsoleSchema.h"
#include "ReportStore.h"
#include "Schema.h"
#include "StoreRows.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>

namespace inbox {

namespace {

// A report is answered only after its insert has reached the disk: a write-ahead log synced at
// every commit. Another process (a console) may read the file while the inbox writes it.
constexpr const char* kSetUp = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL";
// How long a call waits for another connection's lock before it fails as busy.
constexpr int kBusyMilliseconds = 5000;

// close_v2 accepts a connection that still has statements and closes it once the last is
// finalised.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// The result of sqlite3_finalize repeats the last step's error, which the caller has already
// checked, so it is dropped.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Keeps NULL apart from an empty value. SQLite gives a null pointer for an empty blob, which
// therefore becomes an empty string and not an empty cell. The bytes are copied because the
// pointer holds only until the next step, and taken by size, so zero bytes inside survive.
Cell column(sqlite3_stmt* statement, int index) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
        return std::nullopt;
    }
    const void* bytes = sqlite3_column_blob(statement, index);
    const int size = sqlite3_column_bytes(statement, index);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

// A group from the first six columns of a row, in the order the group queries give them.
ReportGroup groupAt(sqlite3_stmt* statement) {
    ReportGroup group;
    group.product = column(statement, 0);
    // The signature column is NOT NULL, whereas product may be NULL and keeps that difference.
    group.signature = column(statement, 1).value_or("");
    group.count = sqlite3_column_int64(statement, 2);
    group.firstId = sqlite3_column_int64(statement, 3);
    group.firstAt = column(statement, 4).value_or("");
    group.lastAt = column(statement, 5).value_or("");
    return group;
}

class SqliteStore : public ReportStore {
public:
    explicit SqliteStore(const std::string& path) {
        sqlite3* db = nullptr;
        const int opened =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Taken over before the result is looked at: a failed open usually still yields a handle,
        // which holds the error message and has to be closed.
        db_.reset(db);
        if (opened != SQLITE_OK) {
            fail("cannot open " + path);
        }
        // Set before the first statements, since these may already meet another process's lock.
        sqlite3_busy_timeout(db_.get(), kBusyMilliseconds);
        execute(kSetUp);
        execute(kCreateSqlite);
        execute(kCreateGroupIndex);
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override = default;

    // Returns the new row's id, which the insert itself gives back through RETURNING.
    std::int64_t add(const StoredReport& report) override {
        const Statement statement = prepare(kInsert);
        bind(statement, insertParameters(report), "binding a report");
        // The posted text is bound as a blob, apart from the text parameters, so that its bytes
        // are stored unchanged.
        check(sqlite3_bind_blob(statement.get(), kRawParameter, report.raw.data(),
                                static_cast<int>(report.raw.size()), SQLITE_TRANSIENT),
              "binding a report");
        if (sqlite3_step(statement.get()) != SQLITE_ROW) {
            fail("storing a report");
        }
        const std::int64_t id = sqlite3_column_int64(statement.get(), 0);
        // The first step yields the id; the statement, and with it the implicit transaction, ends
        // at the second. Returning the id before that would report a row that is not yet
        // committed.
        if (sqlite3_step(statement.get()) != SQLITE_DONE) {
            fail("storing a report");
        }
        return id;
    }

    std::vector<StoredReport> reports() override { return reportRows(kSelectReports); }

    std::vector<DayCount> reportsPerDay() override {
        const Statement statement = prepare(kSelectReportsPerDay);
        std::vector<DayCount> all;
        int stepped = 0;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            all.push_back(DayCount{column(statement.get(), 0),
                                   column(statement.get(), 1).value_or(""),
                                   sqlite3_column_int64(statement.get(), 2)});
        }
        // The loop also ends on an error, so the last result is checked; otherwise a list cut
        // short would pass for a whole one. SQLITE_DONE is the good end, but check accepts just
        // SQLITE_OK, hence the translation.
        check(stepped == SQLITE_DONE ? SQLITE_OK : stepped, "reading reports per day");
        return all;
    }

    // The query has to give groupAt's six columns first; its own two follow at 6 and 7.
    std::vector<GroupSummary> topGroups() override {
        const Statement statement = prepare(kSelectTopGroups);
        std::vector<GroupSummary> all;
        int stepped = 0;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            GroupSummary summary;
            summary.group = groupAt(statement.get());
            summary.groupsOfGameSet = sqlite3_column_int64(statement.get(), 6);
            summary.customText = column(statement.get(), 7);
            all.push_back(std::move(summary));
        }
        check(stepped == SQLITE_DONE ? SQLITE_OK : stepped, "reading groups");
        return all;
    }

    std::vector<StoredReport> latestReports() override { return reportRows(kSelectLatestReports); }

    void createCheckTables() override {
        execute(kCreateUpdateChecks);
        execute(kCreateChecksLog);
        execute(kStartChecksLog);
    }

    CheckLogPosition checkLogPosition() override {
        const Statement statement = prepare(kSelectChecksLog);
        // A missing row counts as a failure, not as a position of zero.
        if (sqlite3_step(statement.get()) != SQLITE_ROW) {
            fail("reading the checks log's position");
        }
        return CheckLogPosition{
            column(statement.get(), 0).value_or(""), sqlite3_column_int64(statement.get(), 1),
            sqlite3_column_int64(statement.get(), 2), sqlite3_column_int64(statement.get(), 3)};
    }

    // Moves the log position and adds the counts in one transaction, so neither is stored without
    // the other. Returns false, with nothing changed, when the move from the old position matches
    // no row; the caller's counts are then not added.
    bool addChecks(const CheckLogPosition& from, const CheckLogPosition& to,
                   const std::vector<CheckCount>& counts) override {
        // IMMEDIATE: the write lock first, so that two workers never both read the old position.
        execute("BEGIN IMMEDIATE");
        // BEGIN stands outside the try: if it fails, there is no transaction to roll back.
        try {
            const Statement move = prepare(kMoveChecksLog);
            // bind takes text, so numbers are passed as decimal digits. The new position comes
            // first, then the file and offset of the old one.
            bind(move,
                 {to.fileId, std::to_string(to.readTo), std::to_string(to.lines),
                  std::to_string(to.malformed), from.fileId, std::to_string(from.readTo)},
                 "binding the checks log's position");
            if (sqlite3_step(move.get()) != SQLITE_DONE) {
                fail("moving the checks log's position");
            }
            // sqlite3_changes tells of the latest completed change, so it is read before the
            // inserts below run.
            if (sqlite3_changes(db_.get()) == 0) {
                execute("ROLLBACK");
                return false;
            }
            for (const CheckCount& count : counts) {
                const Statement add = prepare(kAddChecks);
                bind(add, {count.gameSet, count.version, count.day, std::to_string(count.count)},
                     "binding update checks");
                if (sqlite3_step(add.get()) != SQLITE_DONE) {
                    fail("adding update checks");
                }
            }
            execute("COMMIT");
        } catch (...) {
            // Called directly rather than through execute, which could throw and replace the first
            // error. Its result is ignored, as SQLite may have rolled back by itself already.
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return true;
    }

    std::vector<CheckCount> checkCounts() override {
        const Statement statement = prepare(kSelectChecks);
        std::vector<CheckCount> all;
        int stepped = 0;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            all.push_back(CheckCount{
                column(statement.get(), 0).value_or(""), column(statement.get(), 1).value_or(""),
                column(statement.get(), 2).value_or(""), sqlite3_column_int64(statement.get(), 3)});
        }
        check(stepped == SQLITE_DONE ? SQLITE_OK : stepped, "reading update checks");
        return all;
    }

    std::vector<ReportGroup> groups() override {
        const Statement statement = prepare(kSelectGroups);
        std::vector<ReportGroup> all;
        int stepped = 0;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            all.push_back(groupAt(statement.get()));
        }
        check(stepped == SQLITE_DONE ? SQLITE_OK : stepped, "reading groups");
        return all;
    }

private:
    // Reports from a query with kSelectReports's columns.
    std::vector<StoredReport> reportRows(const char* sql) {
        const Statement statement = prepare(sql);
        std::vector<StoredReport> all;
        int stepped = 0;
        while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
            std::vector<Cell> cells;
            // Starts after the id, which is read as an integer below: column 1 becomes cells[0],
            // and raw, column 12, becomes cells[11].
            for (int i = 1; i < sqlite3_column_count(statement.get()); ++i) {
                cells.push_back(column(statement.get(), i));
            }
            all.push_back(reportFromRow(sqlite3_column_int64(statement.get(), 0), cells));
        }
        check(stepped == SQLITE_DONE ? SQLITE_OK : stepped, "reading reports");
        return all;
    }

    // Reads the connection's latest error, so call it before any other SQLite call on this
    // connection. The handle is null when SQLite could not even allocate it.
    [[noreturn]] void fail(const std::string& what) {
        throw StoreError("SQLite: " + what + ": " +
                         (db_ != nullptr ? sqlite3_errmsg(db_.get()) : "out of memory"));
    }
    void check(int result, const std::string& what) {
        if (result != SQLITE_OK) {
            fail(what);
        }
    }
    void execute(const char* sql) {
        check(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), sql);
    }
    // values as text parameters $1, $2, ... (NULL for an empty cell).
    void bind(const Statement& statement, const std::vector<Cell>& values, const char* what) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite counts parameters from 1. For a report the values fill 1 to 11, leaving 12 to
            // the blob. SQLITE_TRANSIENT makes SQLite copy the text, as callers pass temporary
            // lists that are gone before the statement is stepped.
            const int index = static_cast<int>(i) + 1;
            const int bound =
                values[i] ? sqlite3_bind_text(statement.get(), index, values[i]->data(),
                                              static_cast<int>(values[i]->size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_null(statement.get(), index);
            check(bound, what);
        }
    }
    // The caller owns the statement. On an error SQLite leaves the pointer null, so throwing here
    // leaks nothing.
    Statement prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr), sql);
        return Statement(statement);
    }

    std::unique_ptr<sqlite3, DatabaseCloser> db_;
};

}  // namespace

// Creates the file if it does not exist; throws StoreError if it cannot be opened or set up.
std::unique_ptr<ReportStore> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace inbox
