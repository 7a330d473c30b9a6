# Test programs of the Windows build, run under Wine by tools/windows/run-tests.sh. GoogleTest is
# built here from Debian's sources, for the same compiler and C++ runtime as the library.
#
# The main is support/win32/TestMain.cpp: it sets up ACE, which the Linux programs get from the
# library's load-time entry. The Linux main's choice of a store of one's own does not apply: on
# Windows the machine store is the registry.
set(FENWIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${FENWIX_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The Linux store's own tests: its SQLite file, layout, journal and the processes sharing it, and
# the exact shape of a store that starts empty. The registry's contract they share with Windows
# is tested on both by the others.
set(FENWIX_LINUX_ONLY_TESTS
    platform/registry_concurrency_test.cpp
    platform/registry_files_test.cpp
    platform/registry_keys_test.cpp
    platform/registry_layout_test.cpp
    platform/registry_values_test.cpp)
# The Linux sources of the report's system values (uname, sysconf, /proc); the platform tests check
# the Windows values.
list(APPEND FENWIX_LINUX_ONLY_TESTS report/system_info_test.cpp)
# Reports that count from two processes forked off the test; the registry's transaction across
# processes is checked by the platform tests on Windows.
list(APPEND FENWIX_LINUX_ONLY_TESTS report/error_counter_processes_test.cpp)
# What the toolkit draws itself on X (the bevels and colours of its controls, its fonts through
# pango), the icon as an X property, and the toolkit and its prompt without a display, which
# Windows does not have: the system draws the controls and the message box there.
list(APPEND FENWIX_LINUX_ONLY_TESTS ui/look_x11_test.cpp ui/font_test.cpp ui/frame_x11_test.cpp
                                    ui/prompt_x11_test.cpp)
# The front dialog without a display, and its update page opened through the browser stand-ins.
list(APPEND FENWIX_LINUX_ONLY_TESTS update/front_dialog_linux_test.cpp)
# The browser stand-ins are Linux programs; browser_tests holds the Windows browser's tests.
list(APPEND FENWIX_LINUX_ONLY_TESTS ads/browser_window_test.cpp ads/browser_arguments_test.cpp
                                    ads/ad_display_test.cpp)
# A player refused the machine's ads folder by its file modes, as root lays them out and a user of
# their own is refused them; the Windows tests run as one user that Wine lets write everything.
list(APPEND FENWIX_LINUX_ONLY_TESTS ads/ad_player_folder_linux_test.cpp)
# Archives made by Linux's zip tool, which Wine starts but hands back no process to wait for.
list(APPEND FENWIX_LINUX_ONLY_TESTS ads/archive_zip_tool_test.cpp)
list(TRANSFORM FENWIX_LINUX_ONLY_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

# The helpers that have a Windows form: the scripted HTTP peer, the test program started again,
# nginx through the slots that tools/windows/run-tests.sh serves, and the windows on the run's
# display found and driven through the system.
add_library(fenwix_test_support STATIC support/ScriptedServer.cpp support/NginxServer.cpp
                                       support/win32/NginxServer.cpp support/win32/SelfProcess.cpp
                                       support/WindowChecks.cpp support/win32/XServer.cpp
                                       support/win32/Screenshot.cpp support/SolidPng.cpp)
target_include_directories(fenwix_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(fenwix_test_support PUBLIC ACE::ACE Threads::Threads ZLIB::ZLIB psapi user32
                                                 gdi32 ole32 windowscodecs)
add_library(fenwix_test_main OBJECT support/win32/TestMain.cpp)
target_link_libraries(fenwix_test_main PRIVATE ACE::ACE gtest)

# The areas whose tests run the library's services through the public classes, which sit above
# their own layer.
set(FENWIX_SERVICE_TEST_AREAS ads report update)
# The test areas that run on Windows.
set(FENWIX_WINDOWS_TEST_AREAS core platform settings records net ui ads report update)
foreach(area IN LISTS FENWIX_WINDOWS_TEST_AREAS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
    list(REMOVE_ITEM sources ${FENWIX_LINUX_ONLY_TESTS})
    # The Windows browser's tests have a program of their own (browser_tests, below).
    list(FILTER sources EXCLUDE REGEX "/ads/browser_[a-z_]*_win32_test\\.cpp$")
    add_executable(${area}_tests ${sources})
    target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${area}_tests PRIVATE fenwix_${area} fenwix_test_support gtest
                                                fenwix_test_main)
    if(area IN_LIST FENWIX_SERVICE_TEST_AREAS)
        target_link_libraries(${area}_tests PRIVATE fenwix_internal)
    endif()
endforeach()

# The library as a game loads it: fenwix.dll through its import library, the tests including only
# its public headers. The tests of what the library reads from the store as it is loaded set the
# store up with fenwix-reg, the Linux store's tool, and run again in a fresh process, and stay
# Linux-only.
add_executable(api_tests api/c_refusals_test.cpp api/c_text_out_test.cpp api/fenwix_thread_test.cpp
                         api/icon_resource_win32_test.cpp api/update_information_test.cpp
                         api/without_display.cpp)
target_include_directories(api_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(api_tests PRIVATE fenwix gtest fenwix_test_main)
# Windows looks for a program's DLLs beside it first.
add_custom_command(TARGET api_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:fenwix> $<TARGET_FILE_DIR:api_tests>)

# The program the process tests start, which writes back the arguments it was given.
add_executable(platform_argv_writer platform/helpers/argv_writer.cpp)
add_dependencies(platform_tests platform_argv_writer)
target_compile_definitions(platform_tests PRIVATE
    FENWIX_ARGV_WRITER="$<TARGET_FILE_NAME:platform_argv_writer>")

# The browser window over the Win32 backend, with its stand-ins beside the program: a recording
# automation object (an in-process COM server) and a recording program for the browser and
# the shell's handler.
add_library(recording_browser SHARED windows/recording_browser/RecordingBrowser.cpp
                                     windows/recording_browser/recording_browser.def)
set_target_properties(recording_browser PROPERTIES PREFIX "")
# The exports are named undecorated, as COM looks them up, on 32-bit Windows too.
target_link_options(recording_browser PRIVATE -Wl,--enable-stdcall-fixup)
target_link_libraries(recording_browser PRIVATE oleaut32 ole32 uuid user32)
add_executable(recording_program WIN32 windows/recording_program/RecordingProgram.cpp)
target_link_libraries(recording_program PRIVATE shell32)
file(GLOB browser_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ads/browser_*_win32_test.cpp)
add_executable(browser_tests
    ${PROJECT_SOURCE_DIR}/ads/BrowserWindow.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/Browser.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/BrowserAutomation.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/CommandLine.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/BrowserLaunch.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/Process.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ads/browser_placement_test.cpp
    ${browser_test_sources})
target_include_directories(browser_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(browser_tests PRIVATE gtest gtest_main ole32 oleaut32 shell32 user32 gdi32
                                            advapi32)
add_dependencies(browser_tests recording_browser recording_program)
