#include "platform/TlsSession.h"

// The socket calls' header before windows.h, which would otherwise bring the old one.
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Enough for any record of TLS: a read asks for no more than what one record may need.
constexpr std::size_t kReceiveBytes = 18 * 1024;
const char* const kBegin = "-----BEGIN CERTIFICATE-----";
const char* const kEnd = "-----END CERTIFICATE-----";
// The TLS policy's flag for a root the system does not know (SECURITY_FLAG_IGNORE_UNKNOWN_CA of
// wininet.h), which a pinned root is.
constexpr DWORD kIgnoreUnknownCa = 0x00000100;

// The bytes of host as an IPv4 or IPv6 address, in network order; empty for a name.
std::vector<BYTE> addressBytes(const std::string& host) {
    std::string copy = host;
    sockaddr_in v4{};
    int length = sizeof v4;
    if (WSAStringToAddressA(copy.data(), AF_INET, nullptr, reinterpret_cast<sockaddr*>(&v4),
                            &length) == 0) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&v4.sin_addr);
        return std::vector<BYTE>(bytes, bytes + sizeof v4.sin_addr);
    }
    sockaddr_in6 v6{};
    length = sizeof v6;
    if (WSAStringToAddressA(copy.data(), AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&v6),
                            &length) == 0) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&v6.sin6_addr);
        return std::vector<BYTE>(bytes, bytes + sizeof v6.sin6_addr);
    }
    return {};
}

// Whether the certificate names address among its subject alternative names; the system's TLS
// policy matches names alone.
bool namesAddress(PCCERT_CONTEXT certificate, const std::vector<BYTE>& address) {
    const CERT_INFO* info = certificate->pCertInfo;
    const CERT_EXTENSION* extension =
        CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (extension == nullptr ||
        !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                             &size)) {
        return false;
    }
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                entry.IPAddress.cbData == address.size() &&
                std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0;
    }
    LocalFree(names);
    return found;
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The certificates of PEM text, in a store of their own; null when it holds none.
HCERTSTORE pemStore(const std::string& pem) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (store == nullptr) {
        return nullptr;
    }
    int added = 0;
    for (std::size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at)) {
        const std::size_t end = pem.find(kEnd, at);
        if (end == std::string::npos) {
            break;
        }
        const std::string block = pem.substr(at, end + std::strlen(kEnd) - at);
        at = end;
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                  CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
            continue;
        }
        std::vector<BYTE> der(size);
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                 CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                             CERT_STORE_ADD_ALWAYS, nullptr)) {
            ++added;
        }
    }
    if (added == 0) {
        CertCloseStore(store, 0);
        return nullptr;
    }
    return store;
}

// The pinned CA's text: the value itself, or the file it names.
std::string pinnedText(const std::string& pinned) {
    if (pinned.rfind("-----BEGIN", 0) == 0) {
        return pinned;
    }
    std::ifstream in(pinned, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

}  // namespace

struct TlsSession::State {
    SOCKET socket = INVALID_SOCKET;
    std::string host;
    // Null: the system's roots.
    HCERTSTORE pinned = nullptr;
    CredHandle credentials{};
    bool haveCredentials = false;
    CtxtHandle context{};
    bool haveContext = false;
    SecPkgContext_StreamSizes sizes{};
    bool open = false;
    bool broken = false;
    // The peer ended the session, or closed the connection.
    bool closed = false;
    // Received and not yet taken by the handshake or decryption; more is needed before the next
    // attempt when incomplete.
    std::vector<char> incoming;
    bool incomplete = false;
    // Records to send from outgoingSent on, and the caller's bytes they carry.
    std::vector<char> outgoing;
    std::size_t outgoingSent = 0;
    std::size_t carried = 0;
    // Decrypted and not yet handed out.
    std::vector<char> plain;
    std::size_t plainStart = 0;

    ~State() {
        if (haveContext) {
            DeleteSecurityContext(&context);
        }
        if (haveCredentials) {
            FreeCredentialsHandle(&credentials);
        }
        if (pinned != nullptr) {
            CertCloseStore(pinned, 0);
        }
    }

    Step fail() {
        broken = true;
        return Step::failed;
    }

    Step flush() {
        while (outgoingSent < outgoing.size()) {
            const int sent = ::send(socket, outgoing.data() + outgoingSent,
                                    static_cast<int>(outgoing.size() - outgoingSent), 0);
            if (sent > 0) {
                outgoingSent += static_cast<std::size_t>(sent);
                continue;
            }
            return sent < 0 && wouldBlock() ? Step::wantWrite : fail();
        }
        outgoing.clear();
        outgoingSent = 0;
        return Step::done;
    }

    // done when bytes came, wantRead when none yet; closed is set when the peer has closed.
    Step receive() {
        const std::size_t had = incoming.size();
        incoming.resize(had + kReceiveBytes);
        const int got = ::recv(socket, incoming.data() + had, static_cast<int>(kReceiveBytes), 0);
        incoming.resize(had + static_cast<std::size_t>(std::max(got, 0)));
        if (got > 0) {
            incomplete = false;
            return Step::done;
        }
        if (got < 0 && wouldBlock()) {
            return Step::wantRead;
        }
        closed = true;
        return Step::failed;
    }

    // Keeps of incoming only what an extra buffer says is left over.
    void keepExtra(const SecBuffer* buffers, int count) {
        for (int i = 0; i < count; ++i) {
            if (buffers[i].BufferType == SECBUFFER_EXTRA) {
                incoming.erase(incoming.begin(),
                               incoming.end() - static_cast<std::ptrdiff_t>(buffers[i].cbBuffer));
                return;
            }
        }
        incoming.clear();
    }

    // One call of the handshake with what has arrived (or, first, nothing); the context handle
    // is given as the new one on every call, as SChannel wants it.
    SECURITY_STATUS step(bool first) {
        const DWORD wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                             ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;
        SecBuffer in[2] = {
            {static_cast<unsigned long>(incoming.size()), SECBUFFER_TOKEN, incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, out};
        DWORD got = 0;
        const SECURITY_STATUS status = InitializeSecurityContextA(
            &credentials, first ? nullptr : &context, const_cast<SEC_CHAR*>(host.c_str()), wanted,
            0, 0, first ? nullptr : &inDesc, 0, &context, &outDesc, &got, nullptr);
        if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) {
            haveContext = true;
        }
        if (out[0].pvBuffer != nullptr) {
            if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) {
                const char* token = static_cast<const char*>(out[0].pvBuffer);
                outgoing.insert(outgoing.end(), token, token + out[0].cbBuffer);
            }
            FreeContextBuffer(out[0].pvBuffer);
        }
        if (!first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)) {
            keepExtra(in, 2);
        }
        return status;
    }

    bool certificateTrusted() const;
};

// The chain is built by the system; with a pin it must end at a pinned certificate, which the
// system does not know as a root, and is otherwise held to every rule the system's own roots
// are. Then the rules of a TLS server: its name (or address) and its dates.
bool TlsSession::State::certificateTrusted() const {
    PCCERT_CONTEXT remote = nullptr;
    if (QueryContextAttributesA(const_cast<CtxtHandle*>(&context), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &remote) != SEC_E_OK ||
        remote == nullptr) {
        return false;
    }
    HCERTSTORE extra = remote->hCertStore;
    HCERTSTORE both = nullptr;
    if (pinned != nullptr) {
        both = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
        if (both != nullptr) {
            CertAddStoreToCollection(both, remote->hCertStore, 0, 0);
            CertAddStoreToCollection(both, pinned, 0, 0);
            extra = both;
        }
    }
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool trusted = CertGetCertificateChain(nullptr, remote, nullptr, extra, &chainPara, 0, nullptr,
                                           &chain) != FALSE &&
                   chain->cChain > 0 && chain->rgpChain[0]->cElement > 0;
    if (trusted) {
        // Revocation is not asked for (nor can a private CA answer it); every other error counts,
        // but for a pin the root's being unknown to the system, and then it must be pinned.
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
        DWORD ignored = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
        if (pinned != nullptr) {
            ignored |= CERT_TRUST_IS_UNTRUSTED_ROOT;
            const PCCERT_CONTEXT found = CertFindCertificateInStore(
                pinned, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
            trusted = found != nullptr;
            if (found != nullptr) {
                CertFreeCertificateContext(found);
            }
        }
        trusted = trusted && (chain->TrustStatus.dwErrorStatus & ~ignored) == 0;
    }
    const std::vector<BYTE> address = addressBytes(host);
    if (trusted && !address.empty()) {
        trusted = namesAddress(remote, address);
    }
    if (trusted) {
        std::wstring name = wide(host);
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.fdwChecks = pinned != nullptr ? kIgnoreUnknownCa : 0;
        // An address was matched above; the policy then checks everything but the name.
        ssl.pwszServerName = address.empty() ? name.data() : nullptr;
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS status{};
        status.cbSize = sizeof status;
        trusted = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy,
                                                   &status) != FALSE &&
                  status.dwError == 0;
    }
    if (chain != nullptr) {
        CertFreeCertificateChain(chain);
    }
    if (both != nullptr) {
        CertCloseStore(both, 0);
    }
    CertFreeCertificateContext(remote);
    return trusted;
}

TlsSession::TlsSession(std::intptr_t socket, const std::string& host, const std::string& pinnedCa)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.socket = static_cast<SOCKET>(socket);
    s.host = host;
    if (!pinnedCa.empty()) {
        s.pinned = pemStore(pinnedText(pinnedCa));
    }
    SCHANNEL_CRED credentials{};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    credentials.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    // The certificate is checked here, after the handshake, so that a pinned CA can be the root.
    credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    char package[] = UNISP_NAME_A;
    s.haveCredentials =
        !host.empty() && (pinnedCa.empty() || s.pinned != nullptr) &&
        AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &credentials,
                                  nullptr, nullptr, &s.credentials, nullptr) == SEC_E_OK;
    s.broken = !s.haveCredentials;
}

TlsSession::~TlsSession() = default;

TlsSession::Step TlsSession::handshake() {
    State& s = *state_;
    for (;;) {
        if (s.broken) {
            return Step::failed;
        }
        if (const Step sent = s.flush(); sent != Step::done) {
            return sent;
        }
        if (s.open) {
            return Step::done;
        }
        if (!s.haveContext) {
            if (s.step(true) != SEC_I_CONTINUE_NEEDED) {
                return s.fail();
            }
            continue;
        }
        if (s.incoming.empty() || s.incomplete) {
            const Step got = s.receive();
            if (got != Step::done) {
                return got == Step::wantRead ? got : s.fail();
            }
        }
        const SECURITY_STATUS status = s.step(false);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            s.incomplete = true;
        } else if (status == SEC_E_OK) {
            if (!s.certificateTrusted() ||
                QueryContextAttributesA(&s.context, SECPKG_ATTR_STREAM_SIZES, &s.sizes) !=
                    SEC_E_OK) {
                return s.fail();
            }
            s.open = true;
        } else if (status != SEC_I_CONTINUE_NEEDED) {
            return s.fail();
        }
    }
}

TlsSession::Step TlsSession::read(char* buffer, std::size_t n, std::size_t* got) {
    State& s = *state_;
    *got = 0;
    for (;;) {
        if (s.plainStart < s.plain.size()) {
            *got = std::min(n, s.plain.size() - s.plainStart);
            std::memcpy(buffer, s.plain.data() + s.plainStart, *got);
            s.plainStart += *got;
            return Step::done;
        }
        if (s.closed && (s.incoming.empty() || s.incomplete)) {
            return Step::done;
        }
        if (s.broken || !s.open) {
            return Step::failed;
        }
        if (s.incoming.empty() || s.incomplete) {
            const Step received = s.receive();
            if (received != Step::done) {
                // The peer's close without the session's end: the end of the data, which the
                // HTTP reading judges, as on a plain connection.
                return received == Step::wantRead ? received : Step::done;
            }
        }
        SecBuffer buffers[4] = {
            {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_DATA, s.incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = DecryptMessage(&s.context, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            s.incomplete = true;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTEXT_EXPIRED) {
            return s.fail();
        }
        s.plain.clear();
        s.plainStart = 0;
        for (const SecBuffer& b : buffers) {
            if (b.BufferType == SECBUFFER_DATA && b.pvBuffer != nullptr) {
                const char* data = static_cast<const char*>(b.pvBuffer);
                s.plain.assign(data, data + b.cbBuffer);
            }
        }
        s.keepExtra(buffers, 4);
        if (status == SEC_I_CONTEXT_EXPIRED) {
            s.closed = true;
            s.incoming.clear();
        }
    }
}

TlsSession::Step TlsSession::write(const char* buffer, std::size_t n, std::size_t* sent) {
    State& s = *state_;
    *sent = 0;
    if (s.broken || !s.open) {
        return Step::failed;
    }
    if (s.outgoingSent < s.outgoing.size() || s.carried > 0) {
        const Step flushed = s.flush();
        if (flushed == Step::done) {
            *sent = s.carried;
            s.carried = 0;
        }
        return flushed;
    }
    const std::size_t chunk = std::min<std::size_t>(n, s.sizes.cbMaximumMessage);
    const std::size_t header = s.sizes.cbHeader;
    const std::size_t trailer = s.sizes.cbTrailer;
    s.outgoing.assign(header + chunk + trailer, '\0');
    std::memcpy(s.outgoing.data() + header, buffer, chunk);
    SecBuffer buffers[4] = {
        {static_cast<unsigned long>(header), SECBUFFER_STREAM_HEADER, s.outgoing.data()},
        {static_cast<unsigned long>(chunk), SECBUFFER_DATA, s.outgoing.data() + header},
        {static_cast<unsigned long>(trailer), SECBUFFER_STREAM_TRAILER,
         s.outgoing.data() + header + chunk},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
    if (EncryptMessage(&s.context, 0, &desc, 0) != SEC_E_OK) {
        return s.fail();
    }
    s.outgoing.resize(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
    s.outgoingSent = 0;
    const Step flushed = s.flush();
    if (flushed == Step::done) {
        *sent = chunk;
    } else if (flushed == Step::wantWrite) {
        s.carried = chunk;
    }
    return flushed;
}

std::size_t TlsSession::pending() const {
    return state_->plain.size() - state_->plainStart;
}

}  // namespace platform
