#include "ads/ArchiveDigest.h"

#include "platform/Sha256.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ads {

namespace {

// The bytes handed to the hashing thread at a time: large enough that handing over costs little
// beside hashing, small enough that the hash of the last piece, which the check waits for, is
// short.
constexpr std::size_t kHandedBytes = 128 * 1024;

}  // namespace

// The hash is taken on a thread of its own, piece by piece, while the next piece is read and
// written: a download then waits for little more than the hash of its last piece. A body that
// fits in one piece, or a system that gives no thread, is hashed where it is read.
struct ArchiveDigest::State {
    platform::Sha256 sha;
    std::vector<char> filling;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex: the piece being hashed (while busy) and whether the thread should end.
    std::vector<char> handed;
    bool busy = false;
    bool ending = false;
    std::thread hasher;

    void hashHanded() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return busy || ending; });
            if (!busy) {
                return;
            }
            lock.unlock();
            sha.update(handed.data(), handed.size());
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }

    // Gives filling to the thread once it is free, starting it the first time.
    void hand() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        if (!hasher.joinable()) {
            try {
                hasher = std::thread([this] { hashHanded(); });
            } catch (const std::system_error&) {
                lock.unlock();
                sha.update(filling.data(), filling.size());
                filling.clear();
                return;
            }
        }
        std::swap(filling, handed);
        filling.clear();
        busy = true;
        changed.notify_all();
    }

    // Waits for the thread's last piece and ends it.
    void stop() {
        if (!hasher.joinable()) {
            return;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !busy; });
            ending = true;
            changed.notify_all();
        }
        hasher.join();
    }

    ~State() { stop(); }
};

// sodium_init is safe from any thread, any number of times; without it, or without a hash,
// nothing is accepted.
ArchiveDigest::ArchiveDigest()
    : state_(new State), ready_(sodium_init() >= 0 && state_->sha.ok()) {}

ArchiveDigest::ArchiveDigest(const SignedArchive& expected) : ArchiveDigest() {
    expecting_ = true;
    expected_ = expected;
}

ArchiveDigest::~ArchiveDigest() {
    delete state_;
}

bool ArchiveDigest::add(const char* bytes, int size) {
    size_ += size;
    if (expecting_ && size_ > expected_.size) {
        return false;
    }
    state_->filling.insert(state_->filling.end(), bytes, bytes + size);
    if (state_->filling.size() >= kHandedBytes) {
        state_->hand();
    }
    return true;
}

Sha256 ArchiveDigest::finish() {
    state_->stop();
    state_->sha.update(state_->filling.data(), state_->filling.size());
    state_->filling.clear();
    return state_->sha.finish();
}

bool ArchiveDigest::accept() {
    if (!expecting_) {
        return true;
    }
    if (!ready_ || size_ != expected_.size) {
        return false;
    }
    const Sha256 hash = finish();
    return sodium_memcmp(hash.data(), expected_.sha256.data(), hash.size()) == 0;
}

std::string toHex(const Sha256& hash) {
    char text[2 * sizeof(Sha256) + 1];
    sodium_bin2hex(text, sizeof text, hash.data(), hash.size());
    return text;
}

bool fromHex(const std::string& text, Sha256* hash) {
    if (text.size() != 2 * hash->size()) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    std::size_t length = 0;
    return sodium_hex2bin(hash->data(), hash->size(), text.c_str(), text.size(), nullptr, &length,
                          nullptr) == 0 &&
           length == hash->size();
}

}  // namespace ads
