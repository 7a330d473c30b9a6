/*
 * Serves HTTPS on localhost with a certificate that is good or wrong in one chosen way. The
 * constructor makes a temporary folder, has the openssl program create a CA and a server
 * certificate there, and hands the results to an NginxServer, to which requests and files are then
 * passed through. The order matters: openssl.cnf must exist before a certificate is made, a CA
 * before what it signs, and server.pem and server.key before nginx starts. Parts owns both the
 * folder and the server.
 */
#include "tests/support/TlsSite.h"

#include "tests/support/NginxServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace fenwix_test {
namespace {

const char* const kOpenssl = "/usr/bin/openssl";

// The requests' and the certificates' sections; nothing of the machine's OpenSSL configuration
// is read, so its defaults add nothing to the certificates.
const char* const kConfiguration =
    "[req]\n"
    "distinguished_name = name\n"
    "prompt = no\n"
    "[name]\n"
    "CN = localhost\n"
    "[ca]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign,cRLSign\n"
    "subjectKeyIdentifier = hash\n"
    "[self]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "subjectAltName = DNS:localhost,IP:127.0.0.1\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Runs openssl with args in folder; its output goes to folder/openssl.log, which the error
// quotes when it fails.
void openssl(const std::string& folder, std::vector<std::string> args) {
    // The pointers in argv lead into the strings of args, so args must be complete before they are
    // taken; a later insertion could move the strings. With the program at index 0, args[1] is the
    // subcommand quoted in the error.
    args.insert(args.begin(), kOpenssl);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string log = folder + "/openssl.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added: descriptor 1 must already be the log when 2
    // becomes a copy of it. Sharing one open file keeps the two streams from overwriting each
    // other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, kOpenssl, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "openssl");
    }
    int status = 0;
    // A signal may interrupt the wait; without the retry, status would be read before the child
    // has ended.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("openssl " + args[1] + " failed:\n" + readFile(log));
    }
}

// A new P-256 key in key and a self-signed certificate for it in certificate, with the
// configuration's extensions section.
void selfSigned(const std::string& folder, const std::string& key, const std::string& certificate,
                const std::string& subject, const std::string& section) {
    // The -nodes option leaves the key without a passphrase, so that openssl and nginx can read it
    // without a prompt.
    openssl(folder, {"req", "-x509", "-config", folder + "/openssl.cnf", "-extensions", section,
                     "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", key, "-out", certificate, "-days", "2", "-subj", subject});
}

// A new key in key and a certificate for it in certificate, signed by the CA of caName
// (<caName>.pem and .key), for the names given, valid from now for days (-1: it ended
// yesterday).
void issued(const std::string& folder, const std::string& caName, const std::string& names,
            const std::string& days) {
    const std::string extensions = folder + "/server.ext";
    writeFile(extensions, "basicConstraints = critical,CA:FALSE\nsubjectAltName = " + names +
                              "\nextendedKeyUsage = serverAuth\n");
    openssl(folder, {"req", "-new", "-config", folder + "/openssl.cnf", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", folder + "/server.key",
                     "-out", folder + "/server.csr"});
    // Each CA signs at most one certificate per site, so the fixed serial number does not repeat
    // and no serial file is needed.
    openssl(folder,
            {"x509", "-req", "-in", folder + "/server.csr", "-CA", folder + "/" + caName + ".pem",
             "-CAkey", folder + "/" + caName + ".key", "-set_serial", "2", "-days", days,
             "-extfile", extensions, "-out", folder + "/server.pem"});
}

}  // namespace

struct TlsSite::Parts {
    std::string folder;
    std::string caFile;
    std::unique_ptr<NginxServer> nginx;

    // The reset ends nginx before its certificate folder is removed; left to itself, the member
    // would be destroyed only after this body.
    ~Parts() {
        nginx.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TlsSite::TlsSite(Certificate certificate) : TlsSite(certificate, std::string()) {}

TlsSite::TlsSite(Certificate certificate, const std::string& serverLines)
    : parts_(std::make_unique<Parts>()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/fenwix-tls-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "certificate folder");
    }
    // Recorded in parts_ at once, whose destructor removes the folder when a later step throws.
    const std::string& folder = parts_->folder = pattern;
    parts_->caFile = folder + "/ca.pem";
    writeFile(folder + "/openssl.cnf", kConfiguration);
    selfSigned(folder, folder + "/ca.key", parts_->caFile, "/CN=fenwix test CA", "ca");
    switch (certificate) {
        case Certificate::good:
            issued(folder, "ca", "DNS:localhost,IP:127.0.0.1", "1");
            break;
        // The signature and the dates are in order; the name is the one mismatch with localhost.
        case Certificate::wrongHost:
            issued(folder, "ca", "DNS:other.example", "1");
            break;
        case Certificate::expired:
            issued(folder, "ca", "DNS:localhost,IP:127.0.0.1", "-1");
            break;
        case Certificate::selfSigned:
            selfSigned(folder, folder + "/server.key", folder + "/server.pem", "/CN=localhost",
                       "self");
            break;
        // caFile still names the first CA, so a client given it finds no known issuer for this
        // server's certificate.
        case Certificate::otherCa:
            selfSigned(folder, folder + "/other.key", folder + "/other.pem", "/CN=other CA", "ca");
            issued(folder, "other", "DNS:localhost,IP:127.0.0.1", "1");
            break;
    }
    // The first member of Extra, for the http block, stays empty. The final "ssl" ends up on the
    // listen line and turns TLS on for the port.
    parts_->nginx = std::make_unique<NginxServer>(
        NginxServer::Extra{"", "        ssl_certificate \"" + folder + "/server.pem\";\n" +
                                   "        ssl_certificate_key \"" + folder + "/server.key\";\n" +
                                   "        location = /report { return 200 \"taken\"; }\n" +
                                   serverLines},
        "ssl");
}

// Defined here because destroying the unique_ptr needs Parts to be a complete type.
TlsSite::~TlsSite() = default;

int TlsSite::port() const {
    return parts_->nginx->port();
}

std::string TlsSite::url(const std::string& path) const {
    return "https://localhost:" + std::to_string(port()) + path;
}

void TlsSite::put(const std::string& path, const std::string& bytes) const {
    parts_->nginx->put(path, bytes);
}

const std::string& TlsSite::caFile() const {
    return parts_->caFile;
}

std::string TlsSite::caText() const {
    return readFile(parts_->caFile);
}

std::vector<std::string> TlsSite::requests(std::size_t atLeast) const {
    return parts_->nginx->requests(atLeast);
}

}  // namespace fenwix_test
