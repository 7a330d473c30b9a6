#include "test_ca.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {
namespace {

namespace fs = std::filesystem;

// The requests' and the certificates' sections; nothing of the machine's OpenSSL configuration
// is read, so its defaults add nothing to the certificates.
const char kConfiguration[] =
    "[req]\n"
    "distinguished_name = name\n"
    "prompt = no\n"
    "[name]\n"
    "CN = fenwix bench\n"
    "[ca]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign,cRLSign\n"
    "subjectKeyIdentifier = hash\n"
    "[server]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "subjectAltName = IP:127.0.0.1,DNS:localhost\n"
    "extendedKeyUsage = serverAuth\n";

std::string shellQuoted(const std::string& word) {
    return "'" + word + "'";
}

}  // namespace

const TestCa& TestCa::get() {
    static const TestCa ca;
    return ca;
}

TestCa::TestCa() {
    std::string pattern = (fs::temp_directory_path() / "fenwix-bench-ca-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a folder for the test CA";
        return;
    }
    dir_ = pattern;
    std::ofstream(dir_ + "/openssl.cnf") << kConfiguration;
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string commands =
        "cd " + shellQuoted(dir_) + " && { openssl req -x509 -config openssl.cnf -extensions ca" + key +
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=fenwix bench CA' &&"
        " openssl req -new -config openssl.cnf" +
        key +
        " -keyout server.key -out server.csr &&"
        " openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 2 -days 2"
        " -extfile openssl.cnf -extensions server -out server.pem; } >openssl.log 2>&1";
    if (std::system(commands.c_str()) != 0) {
        error_ = "openssl could not make the test CA and the server's certificate (see " + dir_ +
                 "/openssl.log)";
    }
}

TestCa::~TestCa() {
    // A folder whose files could not be made is kept for its log.
    if (!dir_.empty() && error_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

}  // namespace bench
