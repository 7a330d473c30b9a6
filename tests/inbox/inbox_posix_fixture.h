// What the inbox's tests share: a throwaway PostgreSQL cluster, a store of either kind for each
// test, the inbox worker behind a real nginx on loopback, and a plain HTTP client for requests
// the library would never send.
#ifndef FENWIX_TESTS_INBOX_INBOX_POSIX_FIXTURE_H
#define FENWIX_TESTS_INBOX_INBOX_POSIX_FIXTURE_H

#include "ReportStore.h"
#include "report/ErrorReport.h"
#include "tests/support/NginxServer.h"
#include "tests/support/posix/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fenwix_test {

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string makeTempFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), pattern);
    }
    return pattern;
}

// A report as Fenwix::debug writes it, for the game set product.
inline std::string libraryReport(const std::string& product, const char* customText) {
    const report::ReportHead head{"Orvak debug report", product, "34", "true", "3"};
    return report::buildReport(head, report::queryMachine(), customText);
}

// A PostgreSQL cluster of its own in a temporary folder, listening on a unix socket there only.
// PostgreSQL refuses to run as root, so a test run by root runs the server as nobody (uid 65534,
// which owns the folder); otherwise it runs as the test's user. The server is a child of the
// thread that made the cluster and dies with it. Every failure to start throws with the reason.
class PostgresCluster {
public:
    PostgresCluster() : folder_(makeTempFolder("fenwix-postgres")) {
        try {
            start();
        } catch (...) {
            stop();
            throw;
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() { stop(); }

    // A connection string for database name.
    std::string connection(const std::string& name) const {
        return "host=" + folder_ + " port=" + std::to_string(kPort) + " user=inbox dbname=" + name +
               " connect_timeout=10";
    }

    // A fresh, empty database; name is made by the test, never from report text.
    std::string createDatabase() {
        const std::string name = "reports_" + std::to_string(++databases_);
        PGconn* admin = PQconnectdb(connection("postgres").c_str());
        const std::string sql = "CREATE DATABASE " + name;
        PGresult* result = PQexec(admin, sql.c_str());
        const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = PQerrorMessage(admin);
        PQclear(result);
        PQfinish(admin);
        if (!made) {
            throw std::runtime_error("cannot create database " + name + ": " + error);
        }
        return connection(name);
    }

    // The one cluster of the test program, started by the first test that asks.
    static PostgresCluster& shared() {
        static PostgresCluster cluster;
        return cluster;
    }

    // The postmaster killed with SIGKILL, as a crash would end it, and reaped. Its backends
    // notice on their own and end; until they have, the server cannot start again.
    void killServer() {
        ::kill(server_, SIGKILL);
        int status = 0;
        ::waitpid(server_, &status, 0);
        server_ = -1;
    }

    // The server started again on the same data after killServer; returns once it takes
    // connections (after its crash recovery).
    void restartServer() { startServer(); }

private:
    static constexpr int kPort = 5432;

    // Debian's server programs: /usr/lib/postgresql/<version>/bin, the newest version there.
    static std::string binFolder() {
        std::string newest;
        int newestVersion = 0;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const int version = std::atoi(entry.path().filename().c_str());
            if (version > newestVersion &&
                ::access((entry.path() / "bin/postgres").c_str(), X_OK) == 0) {
                newestVersion = version;
                newest = (entry.path() / "bin/").string();
            }
        }
        return newest;
    }

    // argv for program run as the server's user.
    std::vector<std::string> command(const std::string& program,
                                     std::vector<std::string> arguments) const {
        std::vector<std::string> argv;
        if (::geteuid() == 0) {
            argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                    "--pdeathsig=SIGKILL"};
        }
        argv.push_back(bin_ + program);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    pid_t spawn(const std::vector<std::string>& argv, const std::string& log) const {
        std::vector<const char*> pointers;
        for (const std::string& arg : argv) {
            pointers.push_back(arg.c_str());
        }
        pointers.push_back(nullptr);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out < 0) {
            throw std::system_error(errno, std::generic_category(), log);
        }
        const pid_t pid = startChild(pointers[0], pointers.data(), out);
        ::close(out);
        return pid;
    }

    void start() {
        bin_ = binFolder();
        if (bin_.empty()) {
            throw std::runtime_error(
                "no /usr/lib/postgresql/*/bin/postgres (Debian package postgresql)");
        }
        if (::geteuid() == 0 && ::chown(folder_.c_str(), 65534, 65534) != 0) {
            throw std::system_error(errno, std::generic_category(), "chown " + folder_);
        }
        const std::string log = folder_ + "/server.log";
        const std::string data = folder_ + "/data";
        const pid_t initdb = spawn(command("initdb", {"-D", data, "-U", "inbox", "--auth=trust",
                                                      "--no-locale", "-E", "UTF8", "--no-sync"}),
                                   log);
        int status = 0;
        ::waitpid(initdb, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw std::runtime_error("initdb failed:\n" + readWhole(log));
        }
        startServer();
    }

    // A server started while backends of a killed one still hold its shared memory refuses to
    // run ("pre-existing shared memory block ... is still in use"): it is started again once
    // they are gone. Any other end at start is a failure.
    void startServer() {
        const std::string log = folder_ + "/server.log";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::size_t logFrom = readWhole(log).size();
        server_ = spawnServer(log);
        while (PQping(connection("postgres").c_str()) != PQPING_OK) {
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                const std::string said = readWhole(log).substr(logFrom);
                if (said.find("is still in use") == std::string::npos) {
                    throw std::runtime_error("PostgreSQL ended at start:\n" + readWhole(log));
                }
                logFrom += said.size();
                server_ = spawnServer(log);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("PostgreSQL did not start in 30 s:\n" + readWhole(log));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t spawnServer(const std::string& log) const {
        return spawn(command("postgres", {"-D", folder_ + "/data", "-k", folder_, "-p",
                                          std::to_string(kPort), "-c", "listen_addresses="}),
                     log);
    }

    void stop() {
        if (server_ > 0) {
            stopChild(server_);
            server_ = -1;
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
    std::string bin_;
    pid_t server_ = -1;
    int databases_ = 0;
};

enum class StoreKind { sqlite, postgres };

inline std::string storeName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::sqlite ? "Sqlite" : "Postgres";
}

// A fresh store of one kind: a SQLite file in a temporary folder, or a new database in the
// shared cluster (or in a cluster of the test's own). workerArguments() names it to
// fenwix-inbox; open() opens it in the test.
class TestStore {
public:
    explicit TestStore(StoreKind kind) : kind_(kind), folder_(makeTempFolder("fenwix-inbox")) {
        if (kind_ == StoreKind::sqlite) {
            location_ = folder_ + "/inbox.db";
        } else {
            location_ = PostgresCluster::shared().createDatabase();
        }
    }
    explicit TestStore(PostgresCluster& cluster)
        : kind_(StoreKind::postgres),
          folder_(makeTempFolder("fenwix-inbox")),
          location_(cluster.createDatabase()) {}
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;
    ~TestStore() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::vector<std::string> workerArguments() const {
        return {kind_ == StoreKind::sqlite ? "--store" : "--postgres", location_};
    }
    std::unique_ptr<inbox::ReportStore> open() const {
        return kind_ == StoreKind::sqlite ? inbox::openSqliteStore(location_)
                                          : inbox::openPostgresStore(location_);
    }
    const std::string& folder() const { return folder_; }

    // Runs a statement of the test's own on the store, on a connection of its own.
    void execute(const std::string& sql) const {
        std::string error;
        if (kind_ == StoreKind::sqlite) {
            sqlite3* db = nullptr;
            sqlite3_open(location_.c_str(), &db);
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db);
            }
            sqlite3_close(db);
        } else {
            PGconn* db = PQconnectdb(location_.c_str());
            PGresult* result = PQexec(db, sql.c_str());
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                error = PQerrorMessage(db);
            }
            PQclear(result);
            PQfinish(db);
        }
        if (!error.empty()) {
            throw std::runtime_error(sql + ": " + error);
        }
    }

private:
    StoreKind kind_;
    std::string folder_;
    std::string location_;
};

// nginx's part of the inbox, as docs/REPORT_INBOX.md gives it: the size limit, and a rate per
// address given as limit_req's rate and burst.
struct SiteLimits {
    std::string rate = "1000r/s";
    int burst = 1000;
    std::string maxBody = "64k";
};

// Worker i's socket in folder.
inline std::string workerSocket(const std::string& folder, std::size_t i) {
    return folder + "/inbox-" + std::to_string(i) + ".sock";
}

// nginx's upstream of the inbox, as docs/DEPLOYMENT.md gives it: every worker's socket, taken
// in turn. A worker that refuses a connection (it is not running) is skipped for that request
// only (max_fails=0), so one started again takes posts at once.
inline std::string inboxUpstream(const std::string& folder, std::size_t workers) {
    std::string text = "    upstream inbox {\n";
    for (std::size_t i = 0; i < workers; ++i) {
        text += "        server unix:" + workerSocket(folder, i) + " max_fails=0;\n";
    }
    return text + "    }\n";
}

// The console's part of nginx, as docs/CONSOLE.md gives it: the update checks logged to
// checksLog, and the page and its data for loopback only, passed to the inbox's upstream.
inline NginxServer::Extra consoleLines(const std::string& checksLog) {
    return {
        "    log_format fenwix_checks '$time_iso8601 $arg_g $arg_v';\n",
        "        location = /update {\n"
        "            access_log " +
            checksLog +
            " fenwix_checks;\n"
            "            return 200 \"no update\\n\";\n"
            "        }\n"
            "        location = /console {\n"
            "            return 301 /console/;\n"
            "        }\n"
            "        location /console/ {\n"
            "            allow 127.0.0.1;\n"
            "            allow ::1;\n"
            "            deny all;\n"
            "            alias " FENWIX_CONSOLE_DIR
            ";\n"
            "            index index.html;\n"
            "            types { text/html html; text/css css; text/javascript js; }\n"
            "            add_header Content-Security-Policy \"default-src 'self'; img-src 'self' "
            "data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\" always;\n"
            "            add_header X-Content-Type-Options nosniff always;\n"
            "            add_header Referrer-Policy no-referrer always;\n"
            "        }\n"
            "        location /console/api/ {\n"
            "            allow 127.0.0.1;\n"
            "            allow ::1;\n"
            "            deny all;\n"
            "            include /etc/nginx/fastcgi_params;\n"
            "            fastcgi_pass inbox;\n"
            "        }\n"};
}

// Whether the worker counts the checks' log (--checks-log) for the console.
enum class ChecksLogOption { off, on };

// fenwix-inbox on unix sockets, one or more workers, with nginx in front: /report is the inbox,
// /update an update service whose checks nginx logs, /console/ the console.
class InboxSite {
public:
    InboxSite(const TestStore& store, const SiteLimits& limits, std::size_t workers = 1,
              ChecksLogOption checks = ChecksLogOption::off)
        : store_(store),
          checksLog_(store.folder() + "/checks.log"),
          countChecks_(checks == ChecksLogOption::on),
          workers_(workers, -1),
          nginx_(NginxServer::Extra{
              "    limit_req_zone $binary_remote_addr zone=reports:1m rate=" + limits.rate + ";\n" +
                  inboxUpstream(store.folder(), workers) + consoleLines(checksLog_).http,
              consoleLines(checksLog_).server +
                  "        location = /report {\n"
                  "            client_max_body_size " +
                  limits.maxBody +
                  ";\n"
                  "            limit_req zone=reports burst=" +
                  std::to_string(limits.burst) +
                  " nodelay;\n"
                  "            limit_req_status 429;\n"
                  "            include /etc/nginx/fastcgi_params;\n"
                  "            fastcgi_pass inbox;\n"
                  "        }\n"}) {
        try {
            for (std::size_t i = 0; i < workers_.size(); ++i) {
                startWorker(i);
            }
        } catch (...) {
            stopWorkers();
            throw;
        }
    }
    InboxSite(const InboxSite&) = delete;
    InboxSite& operator=(const InboxSite&) = delete;
    ~InboxSite() { stopWorkers(); }

    std::string url() const { return nginx_.url("/report"); }
    // The log nginx writes the update checks to; a test may write lines of its own there.
    const std::string& checksLog() const { return checksLog_; }
    int port() const { return nginx_.port(); }
    pid_t worker(std::size_t i = 0) const { return workers_.at(i); }
    std::string workerLog() const { return readWhole(store_.folder() + "/worker.log"); }
    const NginxServer& nginx() const { return nginx_; }

    // Waits for worker i killed with a signal, so that no later request can reach it.
    void reapWorker(std::size_t i = 0) {
        int status = 0;
        ::waitpid(workers_.at(i), &status, 0);
        workers_.at(i) = -1;
    }

    // Worker i started again after it was killed and reaped, as the service manager does.
    void restartWorker(std::size_t i = 0) {
        ::unlink(workerSocket(store_.folder(), i).c_str());
        startWorker(i);
    }

private:
    void stopWorkers() {
        for (pid_t& worker : workers_) {
            if (worker > 0) {
                stopChild(worker);
                worker = -1;
            }
        }
    }

    void startWorker(std::size_t i) {
        const std::string socket = workerSocket(store_.folder(), i);
        std::vector<std::string> argv = {FENWIX_INBOX_PATH, "--listen", socket};
        for (const std::string& arg : store_.workerArguments()) {
            argv.push_back(arg);
        }
        if (countChecks_) {
            argv.insert(argv.end(), {"--checks-log", checksLog_});
        }
        std::vector<const char*> pointers;
        for (const std::string& arg : argv) {
            pointers.push_back(arg.c_str());
        }
        pointers.push_back(nullptr);
        const std::string log = store_.folder() + "/worker.log";
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out < 0) {
            throw std::system_error(errno, std::generic_category(), log);
        }
        pid_t& worker = workers_.at(i);
        worker = startChild(pointers[0], pointers.data(), out);
        ::close(out);
        // The socket appears once the store is open and the worker listens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        struct stat info {};
        while (::stat(socket.c_str(), &info) != 0) {
            int status = 0;
            if (::waitpid(worker, &status, WNOHANG) == worker ||
                std::chrono::steady_clock::now() > deadline) {
                worker = -1;
                throw std::runtime_error("fenwix-inbox did not start:\n" + workerLog());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const TestStore& store_;
    std::string checksLog_;
    bool countChecks_;
    std::vector<pid_t> workers_;
    NginxServer nginx_;
};

// Sends request (the whole of it, head and body) to 127.0.0.1:port from the loopback address
// from and returns the whole answer, empty when none came. halfClose ends the sending side once
// all is sent, as a client does that goes away before the body it announced is complete.
inline std::string httpExchange(int port, const std::string& request, bool halfClose = false,
                                const char* from = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "";
    }
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        ::close(fd);
        return "";
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n =
                ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        if (halfClose) {
            ::shutdown(fd, SHUT_WR);
        }
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

// The status code of an answer, or 0 when there is none.
inline int statusOf(const std::string& answer) {
    if ((answer.compare(0, 9, "HTTP/1.1 ") != 0 && answer.compare(0, 9, "HTTP/1.0 ") != 0) ||
        answer.size() < 12) {
        return 0;
    }
    return std::atoi(answer.substr(9, 3).c_str());
}

inline int httpStatus(int port, const std::string& request, bool halfClose = false) {
    return statusOf(httpExchange(port, request, halfClose));
}

// A GET of path as HTTP/1.0, so that nginx sends the body whole, without chunks.
inline std::string getRequest(const std::string& path) {
    return "GET " + path + " HTTP/1.0\r\nhost: 127.0.0.1\r\n\r\n";
}

// The body of an answer, after its head.
inline std::string bodyOf(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

// The value of header name (in lower case) of an answer's head; empty when it has none.
inline std::string headerOf(const std::string& answer, const std::string& name) {
    std::istringstream head(answer.substr(0, answer.find("\r\n\r\n")));
    for (std::string line; std::getline(head, line);) {
        std::string lower = line.substr(0, line.find(':'));
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower == name && line.find(':') != std::string::npos) {
            std::string value = line.substr(line.find(':') + 1);
            while (!value.empty() && (value.front() == ' ' || value.back() == '\r')) {
                value.erase(value.front() == ' ' ? 0 : value.size() - 1, 1);
            }
            return value;
        }
    }
    return "";
}

// A POST of body to /report with the given content type, as one request that closes.
inline std::string postRequest(const std::string& contentType, const std::string& body) {
    return "POST /report HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\ncontent-type: " +
           contentType + "\r\ncontent-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace fenwix_test

#endif
