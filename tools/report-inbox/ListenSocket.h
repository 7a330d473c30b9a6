// The socket the worker takes its requests on.
#ifndef FENWIX_TOOLS_REPORT_INBOX_LISTEN_SOCKET_H
#define FENWIX_TOOLS_REPORT_INBOX_LISTEN_SOCKET_H

#include <string>

namespace inbox {

// A listening socket for where: a unix socket path, or HOST:PORT (FastCGI's own form). A unix
// socket appears at its path only once it listens: it is bound under a name of its own beside
// the path and renamed into place, so that whoever waits for the path to appear (nginx started
// after it, a service manager, the tests) never connects between the bind and the listen and is
// refused. -1, with errno, when it cannot be made.
int listenSocket(const std::string& where, int backlog);

}  // namespace inbox

#endif
