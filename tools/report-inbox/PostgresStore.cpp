/*
 * Keeps reports and update-check counts in PostgreSQL over one libpq connection. Each public
 * method first sees to the connection, then sends its statements through run(), which throws
 * StoreError for any status but the expected one. Rows come back as text for cell() and number(),
 * except where whole reports are read: those are fetched in binary. The methods share the
 * connection, so calls must come one at a time.
 */
#include "ConsoleSchema.h"
#include "ReportStore.h"
#include "Schema.h"
#include "StoreRows.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace inbox {

namespace {

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// PQgetvalue gives an empty string for NULL as well, so NULL is asked for first and stays apart
// from empty text. The length comes from libpq because a binary value may hold NUL bytes.
Cell cell(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column) != 0) {
        return std::nullopt;
    }
    return std::string(PQgetvalue(result, row, column),
                       static_cast<std::size_t>(PQgetlength(result, row, column)));
}

// For results in text form only. A NULL reads as 0, since PQgetvalue gives an empty string for it.
std::int64_t number(const PGresult* result, int row, int column) {
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

// Every statement runs on its own in autocommit: an insert that returns its id is committed, and
// with PostgreSQL's default synchronous_commit it is on disk.
// A group from the first six columns of a row, in the order the group queries give them.
ReportGroup groupAt(const PGresult* result, int row) {
    ReportGroup group;
    group.product = cell(result, row, 0);
    group.signature = cell(result, row, 1).value_or("");
    group.count = number(result, row, 2);
    group.firstId = number(result, row, 3);
    group.firstAt = cell(result, row, 4).value_or("");
    group.lastAt = cell(result, row, 5).value_or("");
    return group;
}

class PostgresStore : public ReportStore {
public:
    explicit PostgresStore(const std::string& connection)
        : connection_(PQconnectdb(connection.c_str())) {
        // PQconnectdb returns null only when memory runs out; after a failed attempt the object is
        // there and holds the message fail() reads. connection_ is already built when fail()
        // throws, so its deleter still closes it.
        if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
            fail("cannot connect");
        }
        // "already exists, skipping" and the like are not the inbox's business.
        PQsetNoticeProcessor(
            connection_.get(), [](void*, const char*) {}, nullptr);
        run(kCreatePostgres, {}, PGRES_COMMAND_OK);
        run(kCreateGroupIndex, {}, PGRES_COMMAND_OK);
    }

    std::int64_t add(const StoredReport& report) override {
        reconnectWhenLost();
        std::vector<Cell> values = insertParameters(report);
        // The raw text goes last, at the position kRawParameter names, and as bytes: it may hold
        // NUL or text that is not UTF-8, which a text parameter cannot carry.
        values.emplace_back(report.raw);
        const Result result = run(kInsert, values, PGRES_TUPLES_OK, kRawParameter);
        return number(result.get(), 0, 0);
    }

    std::vector<StoredReport> reports() override {
        reconnectWhenLost();
        // Binary form brings the raw text back byte for byte. It applies to all columns, so
        // number() cannot read the id here.
        const Result result = run(kSelectReports, {}, PGRES_TUPLES_OK, 0, true);
        std::vector<StoredReport> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            std::vector<Cell> cells;
            for (int column = 1; column < PQnfields(result.get()); ++column) {
                cells.push_back(cell(result.get(), row, column));
            }
            // Binary results: the id is 8 bytes in network order.
            const char* bytes = PQgetvalue(result.get(), row, 0);
            std::int64_t id = 0;
            for (int i = 0; i < PQgetlength(result.get(), row, 0); ++i) {
                id = (id << 8) | static_cast<unsigned char>(bytes[i]);
            }
            all.push_back(reportFromRow(id, cells));
        }
        return all;
    }

    std::vector<ReportGroup> groups() override {
        reconnectWhenLost();
        const Result result = run(kSelectGroups, {}, PGRES_TUPLES_OK);
        std::vector<ReportGroup> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            all.push_back(groupAt(result.get(), row));
        }
        return all;
    }

    std::vector<DayCount> reportsPerDay() override {
        reconnectWhenLost();
        const Result result = run(kSelectReportsPerDay, {}, PGRES_TUPLES_OK);
        std::vector<DayCount> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            all.push_back(DayCount{cell(result.get(), row, 0),
                                   cell(result.get(), row, 1).value_or(""),
                                   number(result.get(), row, 2)});
        }
        return all;
    }

    std::vector<GroupSummary> topGroups() override {
        reconnectWhenLost();
        const Result result = run(kSelectTopGroups, {}, PGRES_TUPLES_OK);
        std::vector<GroupSummary> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            GroupSummary summary;
            summary.group = groupAt(result.get(), row);
            // The query has to give the six group columns first, then these two.
            summary.groupsOfGameSet = number(result.get(), row, 6);
            summary.customText = cell(result.get(), row, 7);
            all.push_back(std::move(summary));
        }
        return all;
    }

    std::vector<StoredReport> latestReports() override {
        reconnectWhenLost();
        const Result result = run(kSelectLatestReports, {}, PGRES_TUPLES_OK, 0, true);
        std::vector<StoredReport> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            std::vector<Cell> cells;
            for (int column = 1; column < PQnfields(result.get()); ++column) {
                cells.push_back(cell(result.get(), row, column));
            }
            all.push_back(reportFromRow(bigEndian(result.get(), row, 0), cells));
        }
        return all;
    }

    void createCheckTables() override {
        reconnectWhenLost();
        run(kCreateUpdateChecks, {}, PGRES_COMMAND_OK);
        run(kCreateChecksLog, {}, PGRES_COMMAND_OK);
        run(kStartChecksLog, {}, PGRES_COMMAND_OK);
    }

    CheckLogPosition checkLogPosition() override {
        reconnectWhenLost();
        const Result result = run(kSelectChecksLog, {}, PGRES_TUPLES_OK);
        // A missing row is an error and not a position of zero, since zero would have the log
        // counted again from its start.
        if (PQntuples(result.get()) != 1) {
            throw StoreError("PostgreSQL: the checks log's position is missing");
        }
        return CheckLogPosition{cell(result.get(), 0, 0).value_or(""), number(result.get(), 0, 1),
                                number(result.get(), 0, 2), number(result.get(), 0, 3)};
    }

    bool addChecks(const CheckLogPosition& from, const CheckLogPosition& to,
                   const std::vector<CheckCount>& counts) override {
        reconnectWhenLost();
        // The connection is checked before BEGIN and not again until the end: a reconnection in
        // between would lose the open transaction, so a break here throws instead.
        run("BEGIN", {}, PGRES_COMMAND_OK);
        try {
            // The update locks the position's row, so a second worker waits here and then finds
            // the position moved.
            const Result moved =
                run(kMoveChecksLog,
                    {to.fileId, std::to_string(to.readTo), std::to_string(to.lines),
                     std::to_string(to.malformed), from.fileId, std::to_string(from.readTo)},
                    PGRES_COMMAND_OK);
            // PQcmdTuples gives the number of updated rows as text. If two workers both start from
            // byte 500 and the first commits a move to 900, the second's update finds no row at
            // 500, gets "0" and adds nothing.
            if (std::string(PQcmdTuples(moved.get())) != "1") {
                run("ROLLBACK", {}, PGRES_COMMAND_OK);
                return false;
            }
            // In the same transaction as the move, so a failure at one count takes back the move
            // and the counts before it, and the lines can be counted again.
            for (const CheckCount& count : counts) {
                run(kAddChecks,
                    {count.gameSet, count.version, count.day, std::to_string(count.count)},
                    PGRES_COMMAND_OK);
            }
            run("COMMIT", {}, PGRES_COMMAND_OK);
        } catch (...) {
            // Sent with PQexec and not run(), which could throw itself and hide the first error.
            // The result is only cleared, whatever it says.
            const Result rolledBack(PQexec(connection_.get(), "ROLLBACK"));
            throw;
        }
        return true;
    }

    std::vector<CheckCount> checkCounts() override {
        reconnectWhenLost();
        const Result result = run(kSelectChecks, {}, PGRES_TUPLES_OK);
        std::vector<CheckCount> all;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            all.push_back(CheckCount{
                cell(result.get(), row, 0).value_or(""), cell(result.get(), row, 1).value_or(""),
                cell(result.get(), row, 2).value_or(""), number(result.get(), row, 3)});
        }
        return all;
    }

private:
    // A BIGINT of a binary result: 8 bytes in network order.
    static std::int64_t bigEndian(const PGresult* result, int row, int column) {
        const char* bytes = PQgetvalue(result, row, column);
        std::uint64_t value = 0;
        for (int i = 0; i < PQgetlength(result, row, column); ++i) {
            // The cast keeps a byte from 0x80 up from being sign-extended over the higher bits.
            // Six zero bytes followed by 01 02 give 1 * 256 + 2 = 258.
            value = (value << 8) | static_cast<unsigned char>(bytes[i]);
        }
        return static_cast<std::int64_t>(value);
    }

    // libpq keeps the message of the last operation on the connection, so this has to be called
    // before another one.
    [[noreturn]] void fail(const std::string& what) {
        std::string message = connection_ ? PQerrorMessage(connection_.get()) : "out of memory";
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw StoreError("PostgreSQL: " + what + ": " + message);
    }

    // A server restarted since the last report costs one reconnection, not the report.
    void reconnectWhenLost() {
        if (PQstatus(connection_.get()) != CONNECTION_OK) {
            PQreset(connection_.get());
            if (PQstatus(connection_.get()) != CONNECTION_OK) {
                fail("cannot reconnect");
            }
        }
    }

    // Runs sql with values as text parameters, except the one numbered binaryParameter (1-based;
    // 0 for none), which is sent as bytes. binaryResult asks for every column as bytes.
    Result run(const char* sql, const std::vector<Cell>& values, ExecStatusType expected,
               int binaryParameter = 0, bool binaryResult = false) {
        // Three lists in step, one entry per parameter. The pointers lead into values, which
        // outlives the call; a null pointer is SQL NULL. libpq uses the lengths only for binary
        // parameters and reads text up to its NUL.
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (std::size_t i = 0; i < values.size(); ++i) {
            pointers.push_back(values[i] ? values[i]->data() : nullptr);
            lengths.push_back(values[i] ? static_cast<int>(values[i]->size()) : 0);
            // i counts from 0 and binaryParameter from 1, so 3 marks values[2], and 0 matches
            // none.
            formats.push_back(static_cast<int>(i) + 1 == binaryParameter ? 1 : 0);
        }
        Result result(PQexecParams(connection_.get(), sql, static_cast<int>(values.size()), nullptr,
                                   pointers.data(), lengths.data(), formats.data(),
                                   binaryResult ? 1 : 0));
        // A query that finds no rows still ends in PGRES_TUPLES_OK, so an empty table is no
        // failure.
        if (!result || PQresultStatus(result.get()) != expected) {
            fail(sql);
        }
        return result;
    }

    std::unique_ptr<PGconn, ConnectionCloser> connection_;
};

}  // namespace

// Never returns null: when connecting or creating the table fails, the constructor throws
// StoreError.
std::unique_ptr<ReportStore> openPostgresStore(const std::string& connection) {
    return std::make_unique<PostgresStore>(connection);
}

}  // namespace inbox
