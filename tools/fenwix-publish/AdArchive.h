// An ad's folder as the zip archive games download and unpack.
#ifndef FENWIX_TOOLS_PUBLISH_AD_ARCHIVE_H
#define FENWIX_TOOLS_PUBLISH_AD_ARCHIVE_H

#include <filesystem>
#include <string>

namespace publish {

// Writes folder's files and subfolders into a new zip archive at archive. The same folder gives
// the same bytes whenever and wherever it is packed: entries sorted by name, each folder's entry
// before what it holds (the library makes a file's folder only from such an entry), one fixed
// time stamp, no attributes, no extra fields. Throws std::runtime_error naming the file when
// one cannot be read, or when the folder holds a symbolic link or anything else that is neither
// a file nor a folder.
void writeAdArchive(const std::filesystem::path& folder, const std::filesystem::path& archive);

}  // namespace publish

#endif
