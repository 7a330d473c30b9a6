// fenwix-inbox: the error-report inbox, a FastCGI worker behind nginx (fastcgi_pass). It answers
// one request at a time on the socket it listens on; see docs/REPORT_INBOX.md.
#include "ChecksLog.h"
#include "Console.h"
#include "Inbox.h"
#include "ListenSocket.h"
#include "ReportStore.h"

#include <fcgiapp.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

const char* const kUsage =
    "usage: fenwix-inbox --listen SOCKET [--store FILE | --postgres CONNECTION] [--max-bytes N]\n"
    "                    [--checks-log LOG]\n"
    "  SOCKET      a unix socket path, or 127.0.0.1:PORT\n"
    "  FILE        the SQLite store (default: inbox.db)\n"
    "  CONNECTION  a libpq connection string; the reports go to PostgreSQL instead\n"
    "  N           the largest body taken, in bytes (default: 65536)\n"
    "  LOG         nginx's log of update checks (log_format fenwix_checks), counted for the\n"
    "              console's versions\n";

// An empty postgres selects the SQLite store, and an empty checksLog means that no log is counted.
struct Options {
    std::string listen;
    std::string sqlite = "inbox.db";
    std::string postgres;
    std::string checksLog;
    std::size_t maxBytes = inbox::kDefaultMaxBodyBytes;
};

// Reads the arguments as pairs of name and value, so a name without a value fails, as does an
// unknown name. A repeated option replaces the earlier value. --listen has no default and must be
// given.
bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (name == "--listen") {
            options->listen = value;
        } else if (name == "--store") {
            options->sqlite = value;
        } else if (name == "--postgres") {
            options->postgres = value;
        } else if (name == "--checks-log") {
            options->checksLog = value;
        } else if (name == "--max-bytes") {
            char* end = nullptr;
            const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
            // The number must reach the end of the value: "64k" stops at the k and is refused, as
            // is 0.
            if (value.empty() || *end != '\0' || bytes == 0) {
                return false;
            }
            options->maxBytes = static_cast<std::size_t>(bytes);
        } else {
            return false;
        }
    }
    return !options->listen.empty();
}

// A parameter that was not sent reads the same as an empty one.
std::string parameter(FCGX_Request& request, const char* name) {
    const char* value = FCGX_GetParam(name, request.envp);
    return value != nullptr ? value : "";
}

// Gives -1 for a length that is missing or not plain digits. With at most 18 digits the value
// stays below 10^18, which fits a long long, so stoll cannot throw.
long long contentLength(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18) {
        return -1;
    }
    return std::stoll(text);
}

// Handles one request after another, reusing the same request object, until accepting fails.
void serve(inbox::Inbox& inbox, inbox::Console& console, int socket) {
    FCGX_Request request;
    FCGX_InitRequest(&request, socket, 0);
    while (FCGX_Accept_r(&request) >= 0) {
        inbox::Request in;
        in.method = parameter(request, "REQUEST_METHOD");
        in.path = parameter(request, "DOCUMENT_URI");
        in.contentType = parameter(request, "CONTENT_TYPE");
        in.contentLength = contentLength(parameter(request, "CONTENT_LENGTH"));
        // The body is read when a handler calls this, so a handler can first decide by the
        // announced length. It refers to the current request and must not be kept beyond this turn
        // of the loop.
        in.readBody = [&request](std::size_t length) {
            std::string body(length, '\0');
            std::size_t got = 0;
            while (got < length) {
                const int n =
                    FCGX_GetStr(body.data() + got, static_cast<int>(length - got), request.in);
                if (n <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            // If the input ends early, the unused filler is cut off: 60 bytes received of 100
            // asked for give a body of 60.
            body.resize(got);
            return body;
        };
        // A path shorter than the prefix compares unequal and goes to the inbox.
        const bool forConsole =
            in.path.compare(0, inbox::kConsoleApiPath.size(), inbox::kConsoleApiPath) == 0;
        const inbox::Response out = forConsole ? console.handle(in) : inbox.handle(in);
        // nginx takes the answer's status from the Status line; the blank line added below
        // separates the head from the body.
        std::string head = "Status: " + std::to_string(out.status) + " " + out.reason +
                           "\r\nContent-Type: " + out.contentType + "\r\n";
        for (const std::string& line : out.headers) {
            head += line + "\r\n";
        }
        head += "\r\n";
        FCGX_PutStr(head.data(), static_cast<int>(head.size()), request.out);
        FCGX_PutStr(out.text.data(), static_cast<int>(out.text.size()), request.out);
        // Flushes the answer and ends the request. Without it the client would wait until the next
        // turn of the loop.
        FCGX_Finish_r(&request);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Exit code 2 stands for wrong usage, 1 for a failure while starting or running.
    if (!parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return 2;
    }
    // Writing to a connection that the other side has closed would otherwise end the whole worker.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // Declared first and so destroyed last: the inbox, the checks log and the console all work
        // on this store.
        const std::unique_ptr<inbox::ReportStore> store =
            options.postgres.empty() ? inbox::openSqliteStore(options.sqlite)
                                     : inbox::openPostgresStore(options.postgres);
        // The variable shares the namespace's name, but a name before :: is looked up among
        // namespaces and types only, so inbox::ChecksLog below still works.
        inbox::Inbox inbox(*store, options.maxBytes);
        std::unique_ptr<inbox::ChecksLog> checksLog;
        if (!options.checksLog.empty()) {
            checksLog = std::make_unique<inbox::ChecksLog>(options.checksLog, *store);
        }
        // The console gets a null pointer when no log was named.
        inbox::Console console(*store, checksLog.get());
        if (FCGX_Init() != 0) {
            std::cerr << "fenwix-inbox: FastCGI cannot be initialised\n";
            return 1;
        }
        // Listening begins after the store is open, so a store that fails ends the process before
        // it takes requests.
        const int socket = inbox::listenSocket(options.listen, 64);
        if (socket < 0) {
            std::cerr << "fenwix-inbox: cannot listen on " << options.listen << "\n";
            return 1;
        }
        serve(inbox, console, socket);
    } catch (const std::exception& error) {
        // serve catches nothing itself, so an exception that leaves a handler also ends the worker
        // here.
        std::cerr << "fenwix-inbox: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
