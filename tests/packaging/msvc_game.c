/* A game linked as Visual C++ links one: compiled for the MSVC target and linked by an MSVC-style
 * linker against the release archive's fenwix.lib, using only fenwix_c.h and the Windows API,
 * so that it needs no C runtime (none of Visual C++'s is at hand here): its entry is game_main
 * and it writes through the console's handle. It starts stand-alone, reads its record and makes
 * an update check against the sample update service; the registry holds the record of the
 * release archive's fenwix-install.reg (game 7001: game set 70, version 1.0) and the service
 * offers 1.1. Ends with 0 when every answer is
 * the one the store and the service hold; each wrong one is printed. */
#include <fenwix_c.h>
#include <windows.h>

#define GAME 7001

static int failures = 0;
/* Static: a frame that large would need the C runtime's stack probe. */
static fenwix_update_info update;

static void say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

static void expect(int right, const char* what) {
    if (!right) {
        say("FAILED: ");
        say(what);
        say("\n");
        ++failures;
    }
}

static void read_record(void) {
    char version[16];
    fenwix_record* record = fenwix_record_create(GAME);
    expect(fenwix_record_read(record), "the record is read whole");
    expect(fenwix_record_get_game_set_id(record) == 70, "the record's game set is 70");
    expect(fenwix_record_get_version(record, version, sizeof version) == 3 &&
               lstrcmpA(version, "1.0") == 0,
           "the record's version is 1.0");
    say("record: version ");
    say(version);
    say("\n");
    fenwix_record_destroy(record);
}

static void check_for_update(void) {
    const int result = fenwix_standalone_check_update(&update);
    say("update check: latest version ");
    say(update.latest_version);
    say("\n");
    expect(result == FENWIX_UPDATE_AVAILABLE && update.result == FENWIX_UPDATE_AVAILABLE,
           "an update is available");
    expect(lstrcmpA(update.latest_version, "1.1") == 0 && update.latest_version_length == 3,
           "the latest version is 1.1");
    expect(fenwix_compare_versions("1.0", update.latest_version) < 0, "1.0 is older than 1.1");
}

void game_main(void) {
    fenwix_standalone_init(GAME, "Game error", NULL);
    read_record();
    check_for_update();
    ExitProcess(failures == 0 ? 0 : 1);
}
