// Several users of one store at once: transactions, threads sharing a handle, processes sharing
// the file, and a process killed while it writes.
// The Linux store's own SQLite file; between processes on Windows, the transaction is
// registry_transaction_win32_test's.
#include "registry_posix_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace registry_test {
namespace {

using namespace std::string_literals;
using Values = std::vector<std::pair<std::string, std::string>>;

// The parameter picks how the transaction ends: true commits it, false lets it go out of scope
// uncommitted.
class RegistryTransactionEnd : public RegistryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegistryTransactionEnd, OthersSeeAllOfItOrNone) {
    const bool commit = GetParam();
    // The observer keeps the first connection; the transaction runs on a second one, as another
    // process's would.
    Key observer;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "tx", observer.out()));
    selectRegistry({store_, true, ""});
    Key writer;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "tx", 0, KEY_ALL_ACCESS, writer.out()));
    ASSERT_EQ(ERROR_SUCCESS, setValue(writer, "old", REG_SZ, "before"));
    const Values before{{"old", "before"}};
    // The number 2 reads back as its four bytes, lowest first; the s suffix keeps the zeros, which
    // would otherwise end the literal.
    const Values changed{{"a", "1"}, {"b", "\x02\0\0\0"s}};

    {
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        ASSERT_EQ(ERROR_SUCCESS, setValue(writer, "a", REG_SZ, "1"));
        ASSERT_EQ(ERROR_SUCCESS, setDword(writer, "b", 2));
        ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(writer, "old"));
        Key child;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(writer, "child", child.out()));

        // Inside the transaction the writer already sees its own changes, while the observer still
        // finds "old" and no subkey.
        EXPECT_EQ(changed, valuesOf(writer));
        EXPECT_EQ(before, valuesOf(observer));
        EXPECT_TRUE(subKeyNames(observer).empty());
        // Without the commit, the closing brace below ends the transaction, and its destructor
        // must undo the two values set, the deletion and the new key.
        if (commit) {
            EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
        }
    }

    // Both handles must now agree: after a commit the observer sees the changes through the handle
    // it opened before them, and after a rollback the writer has lost its own.
    EXPECT_EQ(commit ? changed : before, valuesOf(observer));
    EXPECT_EQ(commit ? changed : before, valuesOf(writer));
    EXPECT_EQ(commit ? std::vector<std::string>{"child"} : std::vector<std::string>{},
              subKeyNames(observer));
}

INSTANTIATE_TEST_SUITE_P(Ends, RegistryTransactionEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Commit" : "Destruction"; });

using RegistryConcurrency = RegistryTest;

TEST_F(RegistryConcurrency, OtherThreadsWaitForATransactionAndStayOutOfIt) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "tx", key.out()));
    // Neither result starts as a code the test expects, so a call that never ran cannot pass for
    // one that did.
    LONG seen = -1;
    LONG written = -1;
    std::atomic<bool> done{false};
    std::thread other;
    {
        // The transaction belongs to this thread. The other one uses the same key handle, so only
        // waiting keeps its calls out of the transaction.
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        ASSERT_EQ(ERROR_SUCCESS, setValue(key, "mine", REG_SZ, "undone"));
        other = std::thread([&] {
            DWORD size = 0;
            seen = RegQueryValueExA(key, "mine", nullptr, nullptr, nullptr, &size);
            written = setValue(key, "theirs", REG_SZ, "kept");
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Only non-fatal checks may stand between the start of the thread and its join: an early
        // return would destroy a joinable std::thread, which terminates the program.
        EXPECT_FALSE(done.load());
    }
    // The join has to come after the block. Inside it, this thread would wait for one that is
    // itself waiting for the transaction to end. It also makes the plain variables seen and
    // written readable here without a race.
    other.join();
    // Had the other thread not waited, it would have seen "mine", and "theirs" would have gone
    // with the transaction.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, seen);
    EXPECT_EQ(ERROR_SUCCESS, written);
    EXPECT_EQ((Values{{"theirs", "kept"}}), valuesOf(key));
}

TEST_F(RegistryConcurrency, TwoThreadsWriteThroughOneHandle) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "shared", key.out()));
    constexpr int kEach = 150;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    const auto writeAll = [&](char who) {
        // Each thread reports in and spins until both have, so that the two loops overlap instead
        // of running one after the other.
        ++ready;
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        for (int i = 0; i < kEach; ++i) {
            // The letter keeps the names of the threads apart (a0 to a149, b0 to b149), so no
            // write replaces another and the total below is exact.
            const std::string name = who + std::to_string(i);
            // Each value is read back at once, which catches a call that mixed up its data with
            // the other thread's; the count after the joins catches lost writes.
            if (setValue(key, name.c_str(), REG_SZ, name + " data") != ERROR_SUCCESS ||
                valueOf(key, name.c_str()) != name + " data") {
                ++failures;
            }
        }
    };
    std::thread a(writeAll, 'a');
    std::thread b(writeAll, 'b');
    a.join();
    b.join();

    EXPECT_EQ(0, failures.load());
    const Values values = valuesOf(key);
    EXPECT_EQ(2u * kEach, values.size());
    for (const auto& [name, data] : values) {
        EXPECT_EQ(name + " data", data);
    }
}

// Holds children back until the parent lets them all go at once.
class StartGate {
public:
    // No byte is ever sent through the pipe. A read blocks while any write end is open, and the
    // gate opens when the last one closes.
    StartGate() { EXPECT_EQ(0, ::pipe(fds_)); }
    ~StartGate() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // A copy would close the same descriptors a second time.
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    // In a child: returns once the parent has opened the gate.
    void wait() {
        ::close(fds_[1]);
        char byte;
        // End of file returns 0 and ends the loop; only an error, such as an interrupting signal,
        // returns -1 and tries again. The child must have closed its own inherited write end
        // first, or end of file would never come.
        while (::read(fds_[0], &byte, 1) < 0) {
        }
    }
    void open() {
        ::close(fds_[1]);
        // The destructor closes both ends again. With -1 that call does nothing, whereas the old
        // number might by then belong to another descriptor.
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Runs body in a child process that opens a connection of its own to layout once the gate
// opens; the child's exit status says whether body succeeded. No test macros in body: it runs
// in the child.
pid_t forkWriter(StartGate& gate, const RegistryLayout& layout, const std::function<bool()>& body) {
    // The child leaves through _exit, so it neither returns into the test runner nor runs the exit
    // handlers and buffered output it inherited from the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        gate.wait();
        selectRegistry(layout);
        ::_exit(body() ? 0 : 1);
    }
    EXPECT_GT(pid, 0);
    return pid;
}

TEST_F(RegistryConcurrency, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 200;
    // No connection of this process may cross fork().
    dropConnections();
    StartGate gate;
    std::vector<pid_t> children;
    for (const char* who : {"p", "q"}) {
        // who is captured by value because it changes with each pass of the loop; the layout names
        // the same file for both children.
        children.push_back(forkWriter(gate, {store_, true, ""}, [who] {
            for (int i = 0; i < kEach; ++i) {
                Key key;
                const std::string name = who + std::to_string(i);
                // The key is made anew on every pass, so the children also race to create it, and
                // whoever comes second must get the existing one.
                if (RegCreateKeyA(HKEY_LOCAL_MACHINE, "race", key.out()) != ERROR_SUCCESS ||
                    setValue(key, name.c_str(), REG_SZ, name + " data") != ERROR_SUCCESS) {
                    return false;
                }
            }
            return true;
        }));
    }
    // Opened only after both forks, so neither child gets a head start.
    gate.open();
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    selectRegistry({store_, true, ""});
    Key race;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "race", 0, KEY_READ, race.out()));
    const Values values = valuesOf(race);
    // Two writers with 200 distinct names each make 400 values; a smaller count means that one
    // process's write was lost.
    EXPECT_EQ(2u * kEach, values.size());
    for (const auto& [name, data] : values) {
        EXPECT_EQ(name + " data", data);
    }
}

// What the killed writer puts in a value at generation gen: its number, then bytes that depend
// on it, at lengths that span several pages for some generations.
std::string generation(std::uint32_t gen) {
    // The length follows the generation: 600, 2600, 4600, 6600, 8600 bytes, then 600 again.
    // Generation 7 gives 600 + 2 * 2000 = 4600.
    std::string data(600 + gen % 5 * 2000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>((gen * 131 + i) & 0xff);
    }
    // The number goes over the first four bytes, lowest first, so that generationOf can recover
    // it: 300 is stored as 2c 01 00 00.
    for (int i = 0; i < 4; ++i) {
        data[i] = static_cast<char>(gen >> (8 * i) & 0xff);
    }
    return data;
}

std::uint32_t generationOf(const std::string& data) {
    std::uint32_t gen = 0;
    for (int i = 0; i < 4 && i < static_cast<int>(data.size()); ++i) {
        // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended
        // and set all the higher bits.
        gen |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    }
    return gen;
}

TEST_F(RegistryConcurrency, AWriterKilledMidwayLeavesTheStoreWhole) {
    // Few slots make later rounds overwrite earlier values, often at another length: slot 3 takes
    // 6600 bytes at generation 3 and 2600 at generation 11.
    constexpr std::uint32_t kSlots = 8;
    {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "crash", key.out()));
    }
    dropConnections();
    int started[2];
    ASSERT_EQ(0, ::pipe(started));
    StartGate gate;
    // Each round writes one value on its own and two in a transaction, round after round,
    // until the kill.
    const pid_t child = forkWriter(gate, {store_, true, ""}, [&started] {
        ::close(started[0]);
        Key key;
        if (RegCreateKeyA(HKEY_LOCAL_MACHINE, "crash", key.out()) != ERROR_SUCCESS) {
            return false;
        }
        for (std::uint32_t gen = 0;; ++gen) {
            const std::string data = generation(gen);
            const std::string slot = std::to_string(gen % kSlots);
            if (setValue(key, ("single" + slot).c_str(), REG_BINARY, data) != ERROR_SUCCESS) {
                return false;
            }
            RegistryTransaction transaction;
            if (setValue(key, ("pairA" + slot).c_str(), REG_BINARY, data) != ERROR_SUCCESS ||
                setValue(key, ("pairB" + slot).c_str(), REG_BINARY, data) != ERROR_SUCCESS ||
                transaction.commit() != ERROR_SUCCESS) {
                return false;
            }
            // Told once, after the first full round, so the parent knows that three values are
            // committed before it kills.
            if (gen == 0 && ::write(started[1], "w", 1) != 1) {
                return false;
            }
        }
    });
    ::close(started[1]);
    gate.open();
    char byte = 0;
    // Blocks until the first round is done. If the writer fails earlier, its write end closes and
    // this returns 0; that works only because the parent has closed its own copy above.
    const auto startedWriting = ::read(started[0], &byte, 1);
    ::close(started[0]);
    // Leaves time for many more rounds, so the kill can land at any point of a write or commit.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // Checked only after the kill and the wait, so a failure here leaves no child behind.
    ASSERT_EQ(1, startedWriting) << "the writer failed before its first round";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    {
        Sqlite direct(store_);
        EXPECT_EQ("ok", direct.text("PRAGMA integrity_check"));
    }

    selectRegistry({store_, true, ""});
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "crash", 0, KEY_READ, key.out()));
    std::map<std::string, std::string> values;
    // Each value carries its own proof: the number in its first bytes is enough to rebuild the
    // whole content, so a mix of two generations cannot match.
    for (auto& [name, data] : valuesOf(key)) {
        const std::uint32_t gen = generationOf(data);
        EXPECT_EQ(generation(gen), data) << name << " is torn";
        // The digit in the name must fit the number in the data: "pairA3" may hold generation 3,
        // 11 or 19, but not 4.
        EXPECT_EQ(std::to_string(gen % kSlots), name.substr(name.find_first_of("0123456789")))
            << name;
        values[name] = std::move(data);
    }
    // The first round alone leaves single0, pairA0 and pairB0.
    EXPECT_GE(values.size(), 3u);
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        const std::string a = "pairA" + std::to_string(slot);
        const std::string b = "pairB" + std::to_string(slot);
        // Both halves of a pair are written in one transaction, so they must exist together and
        // carry the same generation, whichever round the kill interrupted.
        EXPECT_EQ(values.count(a), values.count(b)) << slot;
        if (values.count(a) != 0 && values.count(b) != 0) {
            EXPECT_EQ(generationOf(values[a]), generationOf(values[b])) << "half a transaction";
        }
    }
}

}  // namespace
}  // namespace registry_test
