#include "fenwix.h"
#include "platform/RegistryValues.h"

#include <algorithm>
#include <string>

namespace orvak {
namespace fenwix {
namespace {

// The most entries a stored list may have. The store is shared and writable by every game and
// tool on the machine: a damaged "size" must not make a game allocate without bound.
constexpr int kMaxStoredSize = 65536;

std::string listPath(int gameId, int listId) {
    return "SOFTWARE\\Orvak\\games\\" + std::to_string(gameId) + "\\toplists\\" +
           std::to_string(listId);
}

}  // namespace

TopListItem::TopListItem() : name(), score(0), level(0) {}

TopListItem::TopListItem(std::string name, int score, int level)
    : name(std::move(name)), score(score), level(level) {}

bool TopListItem::readFromRegistry(HKEY listKey, int index) {
    platform::KeyHandle key;
    if (platform::RegOpenKeyExA(listKey, std::to_string(index).c_str(), 0, KEY_READ, key.out()) !=
        ERROR_SUCCESS) {
        return false;
    }
    platform::RegistryValues values(key.get());
    if (!values.ok()) {
        return false;
    }
    bool ok = values.readText("name", [this](std::string value) { name = value; });
    ok &= values.readNumber("score", [this](int value) { score = value; });
    ok &= values.readNumber("level", [this](int value) { level = value; });
    return ok;
}

void TopListItem::writeToRegistry(std::string listPath, int index) {
    platform::KeyHandle key;
    const std::string path = listPath + "\\" + std::to_string(index);
    if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()) != ERROR_SUCCESS) {
        return;
    }
    platform::setText(key.get(), "name", name);
    platform::setNumber(key.get(), "score", score);
    platform::setNumber(key.get(), "level", level);
}

TopList::TopList(int gameId, int listId)
    : gameId(gameId), listId(listId), capacity(0), ascending(false), items(nullptr) {
    readFromRegistry();
}

TopList::TopList(const TopList& other)
    : gameId(other.gameId),
      listId(other.listId),
      capacity(other.capacity),
      ascending(other.ascending),
      items(other.capacity > 0 ? new TopListItem[other.capacity] : nullptr) {
    std::copy(other.items, other.items + other.capacity, items);
}

TopList& TopList::operator=(const TopList& other) {
    if (&other != this) {
        TopListItem* copy = other.capacity > 0 ? new TopListItem[other.capacity] : nullptr;
        std::copy(other.items, other.items + other.capacity, copy);
        delete[] items;
        items = copy;
        gameId = other.gameId;
        listId = other.listId;
        capacity = other.capacity;
        ascending = other.ascending;
    }
    return *this;
}

TopList::~TopList() {
    delete[] items;
}

void TopList::create(int size, bool order) {
    TopListItem* fresh = size > 0 ? new TopListItem[size] : nullptr;
    delete[] items;
    items = fresh;
    capacity = std::max(size, 0);
    ascending = order;
}

int TopList::checkScore(int score, int) {
    if (capacity == 0) {
        return -1;
    }
    // Better: strictly higher (descending) or strictly lower (ascending); an equal score goes
    // below the entries it ties with.
    const auto beats = [this](int a, int b) { return ascending ? a < b : a > b; };
    if (!beats(score, items[capacity - 1].score)) {
        return -1;
    }
    int p = capacity - 1;
    while (p > 0 && beats(score, items[p - 1].score)) {
        --p;
    }
    return p;
}

int TopList::addScore(std::string name, int score, int level) {
    const int p = checkScore(score, level);
    if (p == -1) {
        return -1;
    }
    std::copy_backward(items + p, items + capacity - 1, items + capacity);
    items[p] = TopListItem(std::move(name), score, level);
    return p;
}

int TopList::size() {
    return capacity;
}

bool TopList::isAscending() {
    return ascending;
}

TopListItem& TopList::operator[](unsigned int index) {
    return items[index];
}

// One run of the store's reads: one lock of its file for the whole list.
bool TopList::readFromRegistry() {
    platform::RegistryReadBatch batch;
    platform::KeyHandle key;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, listPath(gameId, listId).c_str(), 0, KEY_READ,
                                key.out()) != ERROR_SUCCESS) {
        return false;
    }
    platform::RegistryValues values(key.get());
    if (!values.ok()) {
        return false;
    }
    const bool hasOrder = values.readNumber("asc", [this](int value) { ascending = value == 1; });
    bool ok = hasOrder;
    int storedSize = -1;
    const bool hasSize =
        values.readNumber("size", [&storedSize](int value) { storedSize = value; });
    if (!hasSize || storedSize < 0 || storedSize > kMaxStoredSize) {
        return false;
    }
    if (hasOrder) {
        create(storedSize, ascending);
        for (int i = 0; i < capacity; ++i) {
            if (!items[i].readFromRegistry(key.get(), i + 1)) {
                ok = false;
            }
        }
    }
    return ok;
}

// The whole list is one change of the store: one wait for the disk instead of one per value, and
// a reader never sees half a list.
void TopList::writeToRegistry() {
    platform::RegistryTransaction transaction;
    const std::string path = listPath(gameId, listId);
    for (int i = 0; i < capacity; ++i) {
        items[i].writeToRegistry(path, i + 1);
    }
    platform::KeyHandle key;
    if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()) == ERROR_SUCCESS) {
        platform::setNumber(key.get(), "asc", ascending ? 1 : 0);
        platform::setNumber(key.get(), "size", capacity);
    }
    transaction.commit();
}

}  // namespace fenwix
}  // namespace orvak
