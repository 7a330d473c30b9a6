// A report's values in the order of the inbox's statements (Schema.h), for both stores.
#ifndef FENWIX_TOOLS_REPORT_INBOX_STORE_ROWS_H
#define FENWIX_TOOLS_REPORT_INBOX_STORE_ROWS_H

#include "ReportStore.h"

#include <optional>
#include <string>
#include <vector>

namespace inbox {

using Cell = std::optional<std::string>;

// Parameters $1 to $11 of kInsert (raw, $12, is bound as bytes by each store).
std::vector<Cell> insertParameters(const StoredReport& report);

// A report from the columns of kSelectReports after id, in order, with raw last.
StoredReport reportFromRow(std::int64_t id, const std::vector<Cell>& cells);

}  // namespace inbox

#endif
