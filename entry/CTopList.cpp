/*
 * Exposes TopList to C callers as an opaque handle. Every function except create accepts a null
 * handle and answers it with a fixed value such as 0 or -1. Entries are read through entryAt,
 * which checks the index, and calls that may throw run inside guarded.
 */
#include "entry/CBoundary.h"
#include "fenwix.h"
#include "fenwix_c.h"

#include <string>

using fenwix_c::copyOut;
using fenwix_c::guarded;
using fenwix_c::textIn;
using orvak::fenwix::TopList;
using orvak::fenwix::TopListItem;

struct fenwix_top_list {
    fenwix_top_list(int gameId, int listId) : list(gameId, listId) {}
    TopList list;
};

namespace {

// The entry at index, or null for a null list or an index outside it.
TopListItem* entryAt(fenwix_top_list* list, int index) {
    // The sign is tested before the cast below, which would turn -1 into a huge unsigned index.
    // With a size of 10, indexes 0 to 9 pass and 10 gives null.
    if (list == nullptr || index < 0 || index >= list->list.size()) {
        return nullptr;
    }
    return &list->list[static_cast<unsigned int>(index)];
}

}  // namespace

fenwix_top_list* fenwix_top_list_create(int game_id, int list_id) {
    return guarded(static_cast<fenwix_top_list*>(nullptr),
                   [&] { return new fenwix_top_list(game_id, list_id); });
}

void fenwix_top_list_destroy(fenwix_top_list* list) {
    delete list;
}

// A larger list would be stored but could never be read back.
int fenwix_top_list_reset(fenwix_top_list* list, int size, int ascending) {
    if (list == nullptr || size < 0 || size > FENWIX_TOP_LIST_MAX_SIZE) {
        return 0;
    }
    // The 1 is returned from inside the lambda, so it is reached when create has finished;
    // otherwise the fallback 0 stands.
    return guarded(0, [&] {
        list->list.create(size, ascending != 0);
        return 1;
    });
}

int fenwix_top_list_check_score(fenwix_top_list* list, int score, int level) {
    return list != nullptr ? list->list.checkScore(score, level) : -1;
}

// A null list and a failed call both give -1.
int fenwix_top_list_add_score(fenwix_top_list* list, const char* name, int score, int level) {
    if (list == nullptr) {
        return -1;
    }
    return guarded(-1, [&] { return list->list.addScore(textIn(name), score, level); });
}

int fenwix_top_list_size(fenwix_top_list* list) {
    return list != nullptr ? list->list.size() : 0;
}

int fenwix_top_list_is_ascending(fenwix_top_list* list) {
    return list != nullptr && list->list.isAscending() ? 1 : 0;
}

// Returns 0 and leaves both outputs untouched when there is no such entry. Either output may be
// null if the caller doesn't want it.
int fenwix_top_list_get_entry(fenwix_top_list* list, int index, int* score, int* level) {
    const TopListItem* entry = entryAt(list, index);
    if (entry == nullptr) {
        return 0;
    }
    if (score != nullptr) {
        *score = entry->score;
    }
    if (level != nullptr) {
        *level = entry->level;
    }
    return 1;
}

size_t fenwix_top_list_get_name(fenwix_top_list* list, int index, char* buffer, size_t size) {
    const TopListItem* entry = entryAt(list, index);
    // A missing entry is copied out as an empty name, so the buffer is treated the same way in
    // both cases.
    return entry != nullptr ? copyOut(entry->name, buffer, size)
                            : copyOut(std::string(), buffer, size);
}

int fenwix_top_list_read(fenwix_top_list* list) {
    // The conditional applies to the whole conjunction, so a null list gives 0 without reading
    // anything.
    return list != nullptr && guarded(false, [&] { return list->list.readFromRegistry(); }) ? 1 : 0;
}

void fenwix_top_list_write(fenwix_top_list* list) {
    if (list != nullptr) {
        guarded([&] { list->list.writeToRegistry(); });
    }
}
