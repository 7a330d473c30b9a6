#include "platform/FolderTree.h"

namespace platform {

void removeDirectoryTree(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) {
        dir.pop_back();
    }
    const std::size_t slash = dir.find_last_of("\\/");
    if (slash == std::string::npos) {
        removeTreeIn(Folder::open("."), dir);
    } else {
        removeTreeIn(Folder::open(slash == 0 ? dir.substr(0, 1) : dir.substr(0, slash)),
                     dir.substr(slash + 1));
    }
}

void removeTreeIn(const Folder& parent, const std::string& name) {
    if (parent.removeFolder(name)) {
        return;
    }
    const Folder folder = parent.openFolder(name);
    if (!folder.valid()) {
        parent.deleteFile(name);
        return;
    }
    for (const Folder::Entry& entry : folder.list()) {
        if (entry.folder) {
            removeTreeIn(folder, entry.name);
        } else {
            folder.deleteFile(entry.name);
        }
    }
    parent.removeFolder(name);
}

}  // namespace platform
