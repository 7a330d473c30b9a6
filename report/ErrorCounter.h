// The machine-wide count of error reports, kept in the machine store.
#ifndef FENWIX_REPORT_ERROR_COUNTER_H
#define FENWIX_REPORT_ERROR_COUNTER_H

#include <string>

namespace report {

// Adds 1 to the number valueName under HKEY_LOCAL_MACHINE\keyPath (missing: 0) in one change of
// the store and returns the new count; 0, with nothing stored, when the key cannot be opened for
// writing or the change cannot be made.
int incrementAndGetCount(const std::string& keyPath, const std::string& valueName);

}  // namespace report

#endif
