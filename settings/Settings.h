// The library's settings: values of HKEY_LOCAL_MACHINE\SOFTWARE\Orvak, and their defaults.
//
// Plain data without locks: a game must not reload settings or show ads while an update check
// runs on its own thread. The live values exist, with their defaults, before the library's
// load-time entry reads the store (they are initialised ahead of everything else).
#ifndef FENWIX_SETTINGS_SETTINGS_H
#define FENWIX_SETTINGS_SETTINGS_H

#include <string>

namespace settings {

// refId's value when the store could be read but had no "refid".
constexpr int kRefIdUnset = -1988;

// Each member's initialiser is the setting's default: the value a game runs with when the store
// has no such value.
struct Settings {
    std::string adDir;           // "addir": folder ads are unpacked into and shown from
    std::string updateHost;      // "updatehost"
    int updatePort = 80;         // "updateport"
    int adMinSeconds = 3;        // "adminseconds": play time before the first ad
    int adDownloadSeconds = 10;  // "addownloadseconds": budget for new ad archives
    int adWidth = 560;           // "adwidth"
    int adHeight = 345;          // "adheight"
    int adInterval = 5;          // "adinterval": about one ad request in this many; 0: none
    int refId = 0;               // "refid": 0 until read; kRefIdUnset when missing
    std::string updateServlet;   // "updateservlet": request path of the update service
    std::string updateUrl;       // "updateurl": base of the update and click-through pages
    std::string debugUrl;        // "debugurl": where error reports are posted
    // "useraddir": the player's own folder that ads go to because "addir" cannot be written;
    // written by the library into the player's overlay, never by an installer.
    std::string userAdDir;
    // "updatekey": the publisher's public key (Ed25519, base64) that update answers and ad
    // archives must be signed with; written by the installer. A key built into the library
    // takes its place.
    std::string updateKey;
    // "updatetls": not 0: the update service is asked over TLS, and "updateport" defaults to 443.
    int updateTls = 0;
    // "updateca": the publisher's own CA, PEM text or a PEM file's path: when set, the only root
    // that the certificates of every TLS exchange (update service, ad archives, error reports)
    // may chain to, in place of the system's (platform/TlsSession.h).
    std::string updateCa;
};

// The values the library runs with.
extern Settings current;

// Reads into current every setting present with its type; the others keep their value, except
// that "updateport" becomes 443 when it is missing and "updatetls" is not 0. False,
// with nothing changed, when SOFTWARE\Orvak cannot be read. The catalogues that depend on the
// settings are reloaded by the ad layer's loadSettings, after this.
bool readSettings();

}  // namespace settings

#endif
