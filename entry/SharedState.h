// The settings the library reads from the machine store (SOFTWARE\Orvak) and the process-wide
// state the services share. Plain globals without locks: a game must not reload settings or show
// ads while an update check runs on its own thread.
//
// Every value has its default before the library's load-time entry runs (the definitions are
// initialised ahead of everything else), and the texts are destroyed only after its unload-time
// exit.
#ifndef FENWIX_ENTRY_SHARED_STATE_H
#define FENWIX_ENTRY_SHARED_STATE_H

#include "fenwix.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace orvak {
namespace fenwix {

// refId's value when the store could be read but had no "refid".
constexpr int REFID_UNSET = -1988;

// The error prompt's texts when a game gives none.
constexpr const char* kDefaultErrorPromptCaption = "Fatal exception.";
constexpr const char* kDefaultErrorPromptText =
    "Something went wrong with the program.\n"
    "An error report has been created and can be sent to Orvak.\n"
    "This report will help us to find the cause of the problem.\n"
    "Sending the report requires an active Internet connection.\n\n"
    "Would you like to send the error report?";

// Settings: values of SOFTWARE\Orvak, read by loadSettings.
extern std::string adDir;          // "addir": folder ads are unpacked into and shown from
extern std::string updateHost;     // "updatehost"
extern int updatePort;             // "updateport", 80
extern int adMinSeconds;           // "adminseconds", 3: play time before the first ad
extern int adDownloadSeconds;      // "addownloadseconds", 10: budget for new ad archives
extern int adWidth;                // "adwidth", 560
extern int adHeight;               // "adheight", 345
extern int adInterval;             // "adinterval", 5: about one ad request in this many; 0: none
extern int refId;                  // "refid", 0 until read; REFID_UNSET when missing
extern std::string updateServlet;  // "updateservlet": request path of the update service
extern std::string updateUrl;      // "updateurl": base of the update and click-through pages
extern std::string debugUrl;       // "debugurl": where error reports are posted

// Process-wide state.
extern char** gameStrings;      // the game's string table (entries 0 to 34), not owned
extern std::uint32_t standaloneGameId;
extern std::time_t standaloneStartTime;
extern std::string errorPromptCaption;
extern std::string errorPromptText;
extern bool adSuppressed;  // set once an update page or error report was shown; never cleared

// Reads every setting present with its type (others keep their value), then reloads the game
// and ad catalogues. A store without SOFTWARE\Orvak changes nothing.
void loadSettings();

}  // namespace fenwix
}  // namespace orvak

#endif
