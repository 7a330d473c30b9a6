/* A game written in C, built with the C compiler against the installed fenwix_c.h (as C89):
 * it starts stand-alone, reads its record, keeps a high-score list, asks whether an update
 * check is due, makes the check against the sample update service and runs a function on
 * a background thread. The store holds the demo's records (game 7001: game set 70, version 1.0
 * installed, a check due) and the service offers 1.1. Exits 0 when every answer is the one the
 * store and the service hold; each wrong one is printed. */
#include <fenwix_c.h>

#include <stdio.h>
#include <string.h>

#define GAME 7001

static const char* const kUpdateText =
    "Faster targets and a table of the ten best rounds.\n"
    "Closing the window during a round no longer loses the score.";

static int failures = 0;
/* Written by the background thread; read only after fenwix_thread_stop has waited for it. */
static int calls = 0;

static void expect(int right, const char* what) {
    if (!right) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

static void FENWIX_C_CALL count_call(void) {
    ++calls;
}

static void read_record(void) {
    char version[16];
    fenwix_record* record = fenwix_record_create(GAME);
    expect(fenwix_record_read(record), "the record is read whole");
    expect(fenwix_record_get_game_set_id(record) == 70, "the record's game set is 70");
    expect(fenwix_record_get_version(record, version, sizeof version) == 3 &&
               strcmp(version, "1.0") == 0,
           "the record's version is 1.0");
    printf("record: game set %d, version %s\n", fenwix_record_get_game_set_id(record), version);
    fenwix_record_destroy(record);
}

static void keep_scores(void) {
    char name[16];
    int score = 0;
    int level = 0;
    fenwix_top_list* scores = fenwix_top_list_create(GAME, 1);
    fenwix_top_list* stored;
    expect(fenwix_top_list_size(scores) == 0, "a new list is empty");
    expect(fenwix_top_list_reset(scores, 3, 0), "the list takes three entries");
    expect(fenwix_top_list_add_score(scores, "ann", 50, 1) == 0, "ann's 50 goes first");
    expect(fenwix_top_list_add_score(scores, "bob", 70, 2) == 0, "bob's 70 goes first");
    fenwix_top_list_write(scores);
    fenwix_top_list_destroy(scores);

    stored = fenwix_top_list_create(GAME, 1);
    expect(fenwix_top_list_size(stored) == 3, "the stored list has three entries");
    fenwix_top_list_get_name(stored, 0, name, sizeof name);
    expect(fenwix_top_list_get_entry(stored, 0, &score, &level) && strcmp(name, "bob") == 0 &&
               score == 70 && level == 2,
           "the stored best is bob's 70 on level 2");
    fenwix_top_list_get_name(stored, 1, name, sizeof name);
    expect(strcmp(name, "ann") == 0, "the stored second is ann");
    fenwix_top_list_destroy(stored);
}

static void check_for_update(void) {
    fenwix_update_info update;
    int result;
    expect(fenwix_standalone_update_check_needed() == 1, "a check is due");
    expect(fenwix_standalone_update_check_needed() == 0, "asking again right away: not due");

    result = fenwix_standalone_check_update(&update);
    printf("update check: result %d, latest version %s\n", update.result, update.latest_version);
    expect(result == FENWIX_UPDATE_AVAILABLE && update.result == FENWIX_UPDATE_AVAILABLE,
           "an update is available");
    expect(strcmp(update.latest_version, "1.1") == 0 && update.latest_version_length == 3,
           "the latest version is 1.1");
    expect(strcmp(update.text, kUpdateText) == 0 && update.text_length == strlen(kUpdateText),
           "the update's text is the service's two lines");
    expect(fenwix_compare_versions("1.0", update.latest_version) < 0, "1.0 is older than 1.1");
}

static void run_thread(void) {
    int first_run;
    fenwix_thread* thread = fenwix_thread_create(count_call);
    fenwix_thread_start(thread);
    fenwix_thread_stop(thread);
    first_run = calls;
    expect(first_run >= 1, "the thread called the function");
    fenwix_thread_start(thread);
    fenwix_thread_stop(thread);
    expect(calls > first_run, "the restarted thread called it again");
    fenwix_thread_destroy(thread);
}

int main(void) {
    fenwix_standalone_init(GAME, "Game error", NULL);
    read_record();
    keep_scores();
    check_for_update();
    run_thread();
    return failures == 0 ? 0 : 1;
}
