/* fenwix for games in C, or built with another compiler than the library, or written in
 * another language: plain functions over the same services as the C++ classes of fenwix.h,
 * which bind a game to the compiler the library was built with. Valid C89, C99 and C++.
 *
 * A game uses the library in one of two ways: one service object (fenwix_service_create, then
 * fenwix_service_init at start-up, then the other fenwix_service_ functions), or the stand-alone
 * functions (fenwix_standalone_init first, then the others). Either way it may keep game
 * records (fenwix_record_) and high-score lists (fenwix_top_list_) in the machine store, and
 * run a function over and over on a background thread (fenwix_thread_).
 *
 * Rules every function keeps:
 * - Calling convention: the C default, cdecl (declared so on Windows, where it matters for
 *   32-bit programs); a binding from another language declares every function cdecl.
 * - Handles are opaque. Each kind has a create and a destroy function; destroy accepts null.
 *   A null handle is refused: the function does nothing and returns what its comment says.
 * - Texts are NUL-terminated 8-bit strings (the process's ANSI code page on Windows). A null
 *   text given to the library counts as an empty one.
 * - Texts handed out: the caller gives a buffer and its size; the function writes as much of
 *   the text as fits followed by a NUL (nothing at all when size is 0, when the buffer may be
 *   null) and returns the text's full length without the NUL. A result of size or more means
 *   the text was cut. No memory is handed across, so nothing needs freeing.
 * - Booleans are ints: 0 false, anything else true; results are 0 or 1.
 * - No failure reaches the game as anything but a result: registry failures leave defaults,
 *   network failures give result FENWIX_UPDATE_FAILED, running out of memory gives the
 *   refusal result.
 */
#ifndef FENWIX_C_H
#define FENWIX_C_H

#include <stddef.h>

#ifdef _WIN32
#ifdef FENWIX_BUILDING
#define FENWIX_C_API __declspec(dllexport)
#else
#define FENWIX_C_API __declspec(dllimport)
#endif
#define FENWIX_C_CALL __cdecl
#else
#if defined(__GNUC__)
#define FENWIX_C_API __attribute__((visibility("default")))
#else
#define FENWIX_C_API
#endif
#define FENWIX_C_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The service object of a game. */
typedef struct fenwix_service fenwix_service;
/* One game's record in the machine store. */
typedef struct fenwix_record fenwix_record;
/* A ranked high-score table of a fixed number of entries, best first. */
typedef struct fenwix_top_list fenwix_top_list;
/* A function run over and over on a background thread. */
typedef struct fenwix_thread fenwix_thread;
/* A picture for the front dialog's logo. On Windows a game may pass its own HBITMAP, cast. */
typedef struct fenwix_bitmap fenwix_bitmap;

/* ---- Service object ---- */

/* A service object before init; null when memory ran out. */
FENWIX_C_API fenwix_service* FENWIX_C_CALL fenwix_service_create(void);
/* Frees the object and its record. */
FENWIX_C_API void FENWIX_C_CALL fenwix_service_destroy(fenwix_service* service);
/* Fills an unset referral id from the game's record, keeps the game's string table (entries 0
 * to 34: the front dialog's texts, 31 and 32 the error prompt's caption and text; the library
 * keeps the pointer, so the table and its texts must stay alive with the service), logo and
 * instance (the game's module handle on Windows; may be null), and loads the game's record.
 * Unless update_check_only, it asks the record whether an update check is due, which stores the
 * time of asking. When a check is due, or always with update_check_only, it shows the front
 * dialog and returns once the player has closed it; the dialog's update-page button, and with
 * update_check_only every way out, end the process. Without a display it returns at once.
 * 1 when done; 0, with nothing done, for a null service or table, a null entry 0 or 1, or a
 * service initialised before. */
FENWIX_C_API int FENWIX_C_CALL fenwix_service_init(fenwix_service* service, int game_id,
                                                   void* instance, fenwix_bitmap* logo,
                                                   const char* const* strings,
                                                   int update_check_only);
/* The game's record, owned by the service and valid until it is destroyed (fenwix_record_destroy
 * leaves it alone); null before init. */
FENWIX_C_API fenwix_record* FENWIX_C_CALL fenwix_service_get_record(fenwix_service* service);
/* Now and then (about one call in "adinterval", once the game has run "adminseconds" since init)
 * shows an ad that advertises no game installed here, in a small browser window. Nothing before
 * init. */
FENWIX_C_API void FENWIX_C_CALL fenwix_service_show_ad(fenwix_service* service);
/* Writes a report about the game and this machine, asks the player whether to send it, and on
 * Yes posts it to the publisher's report address; counts every report in the machine store.
 * Blocks until the player has answered and the report has gone; without a display the answer
 * is No. custom_text may be null. */
FENWIX_C_API void FENWIX_C_CALL fenwix_service_debug(fenwix_service* service, int system_exception,
                                                     const char* custom_text);

/* ---- Game record, kept under SOFTWARE\Orvak\games\<id> ---- */

/* Game set 0, edition 0, version "0.0.0", never checked, a check every 7 days, no folder;
 * nothing is read yet. Null when memory ran out. */
FENWIX_C_API fenwix_record* FENWIX_C_CALL fenwix_record_create(int game_id);
/* Frees a record made by fenwix_record_create; a service's record is left to its service. */
FENWIX_C_API void FENWIX_C_CALL fenwix_record_destroy(fenwix_record* record);
/* Loads the record from the store: 1 when every value was there with its type; each value that
 * was is loaded either way. A record without "lastcheckdate" takes the current time. 0 for a
 * null record. */
FENWIX_C_API int FENWIX_C_CALL fenwix_record_read(fenwix_record* record);
/* Stores every field, creating the key when missing. Without the right to write, nothing. */
FENWIX_C_API void FENWIX_C_CALL fenwix_record_write(fenwix_record* record);
/* Whether an update check is due: more whole days than the interval have passed since the
 * previous call (with interval 0: at least a second). Every call reloads the record, then stores
 * the current time as the last check date, due or not. 0 for a null record. */
FENWIX_C_API int FENWIX_C_CALL fenwix_record_need_to_check_for_updates(fenwix_record* record);

/* The fields. Getters give 0 (texts: "") for a null record; setters do nothing then. */
FENWIX_C_API int FENWIX_C_CALL fenwix_record_get_game_id(fenwix_record* record);
FENWIX_C_API int FENWIX_C_CALL fenwix_record_get_game_set_id(fenwix_record* record);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_game_set_id(fenwix_record* record,
                                                              int game_set_id);
FENWIX_C_API int FENWIX_C_CALL fenwix_record_get_skinned_game_id(fenwix_record* record);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_skinned_game_id(fenwix_record* record,
                                                                  int skinned_game_id);
FENWIX_C_API size_t FENWIX_C_CALL fenwix_record_get_version(fenwix_record* record, char* buffer,
                                                            size_t size);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_version(fenwix_record* record,
                                                          const char* version);
/* Seconds since 1970 (UTC), held in 32 bits. */
FENWIX_C_API long FENWIX_C_CALL fenwix_record_get_last_check_date(fenwix_record* record);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_last_check_date(fenwix_record* record,
                                                                  long last_check_date);
/* Days between update checks; 0: at every opportunity. */
FENWIX_C_API int FENWIX_C_CALL fenwix_record_get_check_days(fenwix_record* record);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_check_days(fenwix_record* record, int check_days);
FENWIX_C_API size_t FENWIX_C_CALL fenwix_record_get_install_dir(fenwix_record* record, char* buffer,
                                                                size_t size);
FENWIX_C_API void FENWIX_C_CALL fenwix_record_set_install_dir(fenwix_record* record,
                                                              const char* install_dir);

/* ---- High-score lists, kept under SOFTWARE\Orvak\games\<game>\toplists\<list> ---- */

/* The largest list; a stored list above it cannot be read back. */
#define FENWIX_TOP_LIST_MAX_SIZE 65536

/* Loads the list when the store has it; otherwise it is empty (size 0) until
 * fenwix_top_list_reset. Nothing is saved until fenwix_top_list_write. Null when memory ran
 * out. */
FENWIX_C_API fenwix_top_list* FENWIX_C_CALL fenwix_top_list_create(int game_id, int list_id);
FENWIX_C_API void FENWIX_C_CALL fenwix_top_list_destroy(fenwix_top_list* list);
/* Replaces the entries by size empty ones (no name, score 0), ascending: the lowest score is
 * best. 1 when done; 0, with the list unchanged, for a null list or a size outside 0 to
 * FENWIX_TOP_LIST_MAX_SIZE. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_reset(fenwix_top_list* list, int size,
                                                     int ascending);
/* The place score would take: it must beat the last entry strictly, and goes below every entry
 * with an equal score. -1 when it does not make the list, and for a null list. level is not
 * used for ranking. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_check_score(fenwix_top_list* list, int score,
                                                           int level);
/* Inserts the entry at fenwix_top_list_check_score's place, dropping the last one; that place,
 * or -1. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_add_score(fenwix_top_list* list, const char* name,
                                                         int score, int level);
/* The number of entries; 0 for a null list. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_size(fenwix_top_list* list);
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_is_ascending(fenwix_top_list* list);
/* The score and level of the entry at index (0 is the best) into *score and *level (either may
 * be null): 1; 0, with nothing written, for a null list or an index outside the list. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_get_entry(fenwix_top_list* list, int index,
                                                         int* score, int* level);
/* The name of the entry at index; "" for a null list or an index outside the list. */
FENWIX_C_API size_t FENWIX_C_CALL fenwix_top_list_get_name(fenwix_top_list* list, int index,
                                                           char* buffer, size_t size);
/* Loads the list from the store: 0 when it is missing or its size cannot be read (the entries
 * stay as they were) or an entry is incomplete (what could be read is kept), and for a null
 * list. */
FENWIX_C_API int FENWIX_C_CALL fenwix_top_list_read(fenwix_top_list* list);
/* Stores the whole list in one change of the store. */
FENWIX_C_API void FENWIX_C_CALL fenwix_top_list_write(fenwix_top_list* list);

/* ---- Stand-alone use, for games without a service object ---- */

/* Results of an update check. A game treats every value but the first two as a failure. */
#define FENWIX_UPDATE_NONE 0
#define FENWIX_UPDATE_AVAILABLE 1
#define FENWIX_UPDATE_FAILED 3

#define FENWIX_UPDATE_VERSION_SIZE 64
#define FENWIX_UPDATE_TEXT_SIZE 4096

/* The result of one update check. The texts are cut to their arrays (always NUL-terminated);
 * the lengths are the full ones, so a length of the array's size or more means cut. */
typedef struct fenwix_update_info {
    int result;
    char latest_version[FENWIX_UPDATE_VERSION_SIZE];
    size_t latest_version_length;
    /* What the update brings; several lines are joined with LF. */
    char text[FENWIX_UPDATE_TEXT_SIZE];
    size_t text_length;
} fenwix_update_info;

/* Records the game id and start time and the error prompt's caption and text (null or empty
 * selects the default), reloads the settings and fills an unset referral id. Comes first. */
FENWIX_C_API void FENWIX_C_CALL fenwix_standalone_init(unsigned int game_id, const char* caption,
                                                       const char* text);
/* Whether an update check is due for the game; stores the time of asking, so a second call
 * right away says 0 (unless the interval is 0 days and a second has passed). */
FENWIX_C_API int FENWIX_C_CALL fenwix_standalone_update_check_needed(void);
/* Asks the update service whether a newer version of the game exists, on the calling thread
 * and without a time-out, and brings the machine's ads in step with what the service announces.
 * Returns the result and fills *info with it when info is not null. */
FENWIX_C_API int FENWIX_C_CALL fenwix_standalone_check_update(fenwix_update_info* info);
/* Opens the game's update page in a browser window; from then on fenwix_standalone_show_ad
 * shows nothing in this process. */
FENWIX_C_API void FENWIX_C_CALL fenwix_standalone_show_update_page(void);
/* May show an ad page (see fenwix_service_show_ad); nothing after the update page or an error
 * report. */
FENWIX_C_API void FENWIX_C_CALL fenwix_standalone_show_ad(void);
/* Like fenwix_service_debug, with the prompt texts given to fenwix_standalone_init, and without
 * counting. From then on fenwix_standalone_show_ad shows nothing in this process. */
FENWIX_C_API void FENWIX_C_CALL fenwix_standalone_send_bug_report(const char* custom_text);

/* -1 when version a is older than b, 1 when newer, 0 when equal. Compared component by component
 * as numbers ("1.2" < "1.10"); missing components count as 0; each component is read like atol
 * (leading blanks and a sign accepted, anything after the digits ignored). */
FENWIX_C_API int FENWIX_C_CALL fenwix_compare_versions(const char* a, const char* b);

/* ---- Background thread ---- */

/* Runs function over and over on a background thread between start and stop, with no pause
 * between calls (the function decides how long a call takes). Null for a null function or when
 * memory ran out. start and stop are called from one thread, never from inside the function. */
FENWIX_C_API fenwix_thread* FENWIX_C_CALL fenwix_thread_create(void(FENWIX_C_CALL* function)(void));
/* Stops first: waits for the call under way to return. */
FENWIX_C_API void FENWIX_C_CALL fenwix_thread_destroy(fenwix_thread* thread);
/* Does nothing while running. A stopped thread may be started again. */
FENWIX_C_API void FENWIX_C_CALL fenwix_thread_start(fenwix_thread* thread);
/* Returns once the background thread has ended, after the call under way. */
FENWIX_C_API void FENWIX_C_CALL fenwix_thread_stop(fenwix_thread* thread);

/* ---- Pictures ---- */

/* A bitmap made from a PNG file, or null when the file cannot be read as PNG. The caller owns it
 * until it hands it to fenwix_service_init, which keeps it for the life of the process. */
FENWIX_C_API fenwix_bitmap* FENWIX_C_CALL fenwix_bitmap_load(const char* png_path);
/* Frees a bitmap the game still owns. */
FENWIX_C_API void FENWIX_C_CALL fenwix_bitmap_destroy(fenwix_bitmap* bitmap);

#ifdef __cplusplus
}
#endif

#endif
