// The console's queries over the reports, and the update checks' tables, as both stores run
// them (the same text, parameters numbered as in Schema.h). The limits are part of the text, not
// parameters: they are the console's own figures, and SQLite would compare a bound text with a
// number as text.
#ifndef FENWIX_TOOLS_REPORT_INBOX_CONSOLE_SCHEMA_H
#define FENWIX_TOOLS_REPORT_INBOX_CONSOLE_SCHEMA_H

namespace inbox {

#define FENWIX_INBOX_TOP_GROUPS "10"
#define FENWIX_INBOX_LATEST_REPORTS "20"
constexpr int kTopGroups = 10;
constexpr int kLatestReports = 20;

// received_at is "YYYY-MM-DDTHH:MM:SSZ": its first ten characters are the day.
constexpr const char* kSelectReportsPerDay =
    "SELECT product, substr(received_at, 1, 10), COUNT(*) FROM reports "
    "GROUP BY product, substr(received_at, 1, 10)";

constexpr const char* kSelectTopGroups =
    "SELECT g.product, g.signature, g.n, g.first_id, g.first_at, g.last_at, g.group_count, "
    "r.custom_text FROM (SELECT product, signature, COUNT(*) AS n, MIN(id) AS first_id, "
    "MIN(received_at) AS first_at, MAX(received_at) AS last_at, "
    "COUNT(*) OVER (PARTITION BY product) AS group_count, "
    "ROW_NUMBER() OVER (PARTITION BY product ORDER BY COUNT(*) DESC, MIN(id)) AS place "
    "FROM reports GROUP BY product, signature) AS g JOIN reports AS r ON r.id = g.first_id "
    "WHERE g.place <= " FENWIX_INBOX_TOP_GROUPS " ORDER BY g.n DESC, g.first_id";

// The columns of Schema.h's kSelectReports, so that a row reads the same way.
constexpr const char* kSelectLatestReports =
    "SELECT id, received_at, heading, product, skinned_game, process_version, "
    "system_exception, error_count, os_version, custom_text, signature, problems, raw "
    "FROM (SELECT reports.*, ROW_NUMBER() OVER (PARTITION BY product ORDER BY id DESC) AS place "
    "FROM reports) AS newest WHERE place <= " FENWIX_INBOX_LATEST_REPORTS " ORDER BY id DESC";

#undef FENWIX_INBOX_TOP_GROUPS
#undef FENWIX_INBOX_LATEST_REPORTS

// One row per game set, version and UTC day; versions are text as decoded from the query.
constexpr const char* kCreateUpdateChecks =
    "CREATE TABLE IF NOT EXISTS update_checks (game_set TEXT NOT NULL, version TEXT NOT NULL, "
    "day TEXT NOT NULL, checks BIGINT NOT NULL, PRIMARY KEY (game_set, version, day))";
// One row: where the log has been read to (ReportStore.h's CheckLogPosition).
constexpr const char* kCreateChecksLog =
    "CREATE TABLE IF NOT EXISTS checks_log (id INTEGER PRIMARY KEY, file_id TEXT NOT NULL, "
    "read_to BIGINT NOT NULL, lines BIGINT NOT NULL, malformed BIGINT NOT NULL)";
constexpr const char* kStartChecksLog =
    "INSERT INTO checks_log (id, file_id, read_to, lines, malformed) VALUES (1, '', 0, 0, 0) "
    "ON CONFLICT (id) DO NOTHING";
constexpr const char* kSelectChecksLog =
    "SELECT file_id, read_to, lines, malformed FROM checks_log WHERE id = 1";
// $1 to $4 the new position, $5 and $6 the one it moves from.
constexpr const char* kMoveChecksLog =
    "UPDATE checks_log SET file_id = $1, read_to = CAST($2 AS BIGINT), "
    "lines = CAST($3 AS BIGINT), malformed = CAST($4 AS BIGINT) "
    "WHERE id = 1 AND file_id = $5 AND read_to = CAST($6 AS BIGINT)";
constexpr const char* kAddChecks =
    "INSERT INTO update_checks (game_set, version, day, checks) "
    "VALUES ($1, $2, $3, CAST($4 AS BIGINT)) ON CONFLICT (game_set, version, day) "
    "DO UPDATE SET checks = update_checks.checks + excluded.checks";
constexpr const char* kSelectChecks = "SELECT game_set, version, day, checks FROM update_checks";

}  // namespace inbox

#endif
