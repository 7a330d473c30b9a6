// The inbox's table and queries, as both stores run them. The statements number their
// parameters $1, $2, ...: PostgreSQL's form, which SQLite reads as parameters named "$1", "$2",
// numbered in the order they first appear, so the same text binds the same values in both.
#ifndef FENWIX_TOOLS_REPORT_INBOX_SCHEMA_H
#define FENWIX_TOOLS_REPORT_INBOX_SCHEMA_H

namespace inbox {

// The table without its key column, which each database spells its own way (the key's line is
// put before these). Fields are text as the report gave them, NULL when it lacked the line;
// problems holds one line per thing that did not read; raw is the posted text, byte for byte.
#define FENWIX_INBOX_REPORT_COLUMNS                                                    \
    "received_at TEXT NOT NULL, heading TEXT, product TEXT, skinned_game TEXT, "       \
    "process_version TEXT, system_exception TEXT, error_count TEXT, os_version TEXT, " \
    "custom_text TEXT, signature TEXT NOT NULL, problems TEXT NOT NULL, "
constexpr const char* kCreateSqlite =
    "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY "
    "AUTOINCREMENT, " FENWIX_INBOX_REPORT_COLUMNS "raw BLOB NOT NULL)";
constexpr const char* kCreatePostgres =
    "CREATE TABLE IF NOT EXISTS reports (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY "
    "KEY, " FENWIX_INBOX_REPORT_COLUMNS "raw BYTEA NOT NULL)";
#undef FENWIX_INBOX_REPORT_COLUMNS

constexpr const char* kCreateGroupIndex =
    "CREATE INDEX IF NOT EXISTS reports_group ON reports (product, signature)";

constexpr const char* kInsert =
    "INSERT INTO reports (received_at, heading, product, skinned_game, process_version, "
    "system_exception, error_count, os_version, custom_text, signature, problems, raw) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id";
constexpr int kRawParameter = 12;

constexpr const char* kSelectReports =
    "SELECT id, received_at, heading, product, skinned_game, process_version, "
    "system_exception, error_count, os_version, custom_text, signature, problems, raw "
    "FROM reports ORDER BY id";

constexpr const char* kSelectGroups =
    "SELECT product, signature, COUNT(*), MIN(id), MIN(received_at), MAX(received_at) "
    "FROM reports GROUP BY product, signature ORDER BY COUNT(*) DESC, MIN(id)";

}  // namespace inbox

#endif
