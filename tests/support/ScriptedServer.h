// A scripted HTTP peer for tests of the library's network clients.
//
// The server listens on 127.0.0.1 on a free port and serves on a thread of its own. It accepts
// connections one after another and handles the n-th with the n-th Reply of its script; a
// connection beyond the script is closed at once, so a client that connects too often fails
// instead of waiting. It records every byte each client sent, so a test can compare requests
// byte for byte.
//
//     ScriptedServer server({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
//                            Reply::closeAtOnce()});
//     ... the client under test talks to 127.0.0.1:server.port() ...
//     EXPECT_EQ(server.requests()[0], "GET / HTTP/1.1\r\n...");
//
// Destroying the server wakes its thread wherever it waits, joins it and closes every socket,
// also a connection that is held open or a client that never sends.
#ifndef FENWIX_TESTS_SUPPORT_SCRIPTED_SERVER_H
#define FENWIX_TESTS_SUPPORT_SCRIPTED_SERVER_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ACE_IPC_SAP;
class ACE_SOCK_Acceptor;
class ACE_SOCK_Stream;

namespace fenwix_test {

// What the server does with one connection: read, answer, then close or wait. Build one with a
// factory and adjust it with the modifiers, e.g. Reply::bytes(answer).slowly(5ms).
class Reply {
public:
    // Reads the request (its head up to the empty line, then as many body bytes as a
    // Content-Length header announces), sends answer exactly, closes. This covers full
    // answers, answers without Content-Length (the body ends with the connection), answers cut
    // off anywhere (pass only their start), and no answer at all ("").
    static Reply bytes(std::string answer);
    // Closes as soon as the connection is accepted, without reading or answering.
    static Reply closeAtOnce();
    // Reads the request and never answers; the connection stays open until the server is
    // destroyed.
    static Reply never();
    // Reads the request and sends head (the status line and headers, which should announce
    // "Transfer-Encoding: chunked", up to and including the empty line) followed by chunks in
    // the chunked transfer coding (each chunk non-empty) and its closing zero-size chunk; then
    // closes.
    static Reply chunked(std::string head, const std::vector<std::string>& chunks);

    // Sends the answer one byte at a time, pausing gap before each byte.
    Reply slowly(std::chrono::milliseconds gap) const;
    // Sends the answer in pieces, cut before each of the offsets (in increasing order), pausing
    // gap before each piece after the first, so that a reader gets the pieces as they are cut.
    Reply cutAt(std::vector<std::size_t> offsets, std::chrono::milliseconds gap) const;
    // Sends at once after accepting, without waiting for a request (for raw socket tests).
    Reply withoutReading() const;
    // Reads everything the client sends until it closes or shuts down its side, then answers.
    Reply readingToEnd() const;
    // After answering, keeps the connection open until the server is destroyed.
    Reply holdingOpen() const;
    // After answering, waits for the client to close, and notes whether it left any of the
    // answer unread (Seen::answerLeftUnread).
    Reply awaitingClose() const;

private:
    friend class ScriptedServer;
    enum class Read { request, nothing, toEnd };
    enum class After { close, holdOpen, awaitClose };

    explicit Reply(std::string answer) : answer_(std::move(answer)) {}

    std::string answer_;
    Read read_ = Read::request;
    After after_ = After::close;
    std::chrono::milliseconds gap_{0};
    std::vector<std::size_t> cuts_;
    std::chrono::milliseconds cutGap_{0};
};

// What the server saw on one connection.
struct Seen {
    // Every byte the client sent that the server read, in order.
    std::string request;
    // Only with Reply::awaitingClose(): the client closed the connection while bytes of the
    // answer were still unread. Its system then resets the connection instead of ending it
    // normally, which is how the server can tell (where unreadCloseResets()).
    bool answerLeftUnread = false;
};

// A loopback port on which nothing listens (bound and released at once), for refused
// connections.
int refusedPort();

// Whether this system resets a connection that is closed while bytes sent to it are still
// unread, which Seen::answerLeftUnread relies on. Linux and Windows do; Wine ends such a
// connection normally. Found out once, on a connection of its own.
bool unreadCloseResets();

class ScriptedServer {
public:
    // Starts listening and serving; throws std::system_error when no socket can be had.
    explicit ScriptedServer(std::vector<Reply> script);
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    ~ScriptedServer();

    int port() const { return port_; }
    // One entry per accepted connection, in accepting order, as far as seen so far. A request is
    // complete once its answer has started: the server reads before it answers.
    std::vector<std::string> requests() const;
    std::vector<Seen> seen() const;
    // Waits until count connections have been handled to their end (closed by the server, or
    // held open after their answer); false if that did not happen within limit.
    bool waitForServed(std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    enum class Wait { ready, timedOut, stopping };
    enum class Ready { toRead, toWrite };

    void run();
    void serve(ACE_SOCK_Stream& connection, const Reply& reply, std::size_t index);
    void readRequest(ACE_SOCK_Stream& connection, Reply::Read how, std::size_t index);
    // False when the client is gone or the server is stopping.
    bool send(ACE_SOCK_Stream& connection, const Reply& reply);
    void awaitClose(ACE_SOCK_Stream& connection, std::size_t index);
    void finish(std::size_t index);
    // Waits until socket is ready for how, for at most limit (none: no limit), and always for
    // the destructor's wake-up.
    Wait wait(const ACE_IPC_SAP& socket, Ready how,
              std::chrono::milliseconds limit = std::chrono::milliseconds::max()) const;
    // Waits for the destructor's wake-up alone, for at most limit.
    Wait pause(std::chrono::milliseconds limit = std::chrono::milliseconds::max()) const;

    std::vector<Reply> script_;
    std::unique_ptr<ACE_SOCK_Acceptor> listener_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::size_t served_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace fenwix_test

#endif
