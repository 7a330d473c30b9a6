// Deleting a folder with everything in it, going from folder to folder by handle
// (platform/Folder.h) so that the walk stays below where it started: a symbolic link met on the way
// is removed itself, never followed. What cannot be deleted stays; nothing is reported.
#ifndef FENWIX_PLATFORM_FOLDER_TREE_H
#define FENWIX_PLATFORM_FOLDER_TREE_H

#include "platform/Folder.h"

#include <string>

namespace platform {

// Deletes dir (backslash-separated) with everything in it. No symbolic link below dir's parent is
// followed: a link at dir or inside it is removed itself.
void removeDirectoryTree(std::string dir);

// Deletes name in parent the same way: a folder with everything in it, a file, or a link itself.
void removeTreeIn(const Folder& parent, const std::string& name);

}  // namespace platform

#endif
