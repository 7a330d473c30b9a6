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

# The helpers of both systems and those of support/win32/: the scripted HTTP peer, the test
# program started again, nginx through the slots that tools/windows/run-tests.sh serves, and the
# windows on the run's display found and driven through the system.
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/support/win32/*.cpp)
list(REMOVE_ITEM support_sources ${CMAKE_CURRENT_SOURCE_DIR}/support/win32/TestMain.cpp)
add_library(fenwix_test_support STATIC ${support_sources})
target_include_directories(fenwix_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(fenwix_test_support PUBLIC ACE::ACE Threads::Threads ZLIB::ZLIB psapi user32
                                                 gdi32 ole32 windowscodecs)
add_library(fenwix_test_main OBJECT support/win32/TestMain.cpp)
target_link_libraries(fenwix_test_main PRIVATE ACE::ACE gtest)

# A folder's test files less those for Linux alone (named *_posix_test.cpp or *_x11_test.cpp: the
# Linux store's SQLite file, fork, users, Linux programs, X11 and pango).
function(fenwix_windows_sources variable folder)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_(posix|x11)_test\\.cpp$")
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# The areas whose tests run the library's services through the public classes, which sit above
# their own layer.
set(FENWIX_SERVICE_TEST_AREAS ads report update)
# One test program per area, as on Linux; the include check reads the source tree, not the system,
# and runs in the Linux build alone.
file(GLOB area_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(REMOVE_ITEM area_folders support api packaging demo layers)
foreach(area IN LISTS area_folders)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${area})
        continue()
    endif()
    fenwix_windows_sources(sources ${area})
    # The Windows browser's tests have a program of their own (browser_tests, below).
    list(FILTER sources EXCLUDE REGEX "/ads/browser_[a-z_]*_win32_test\\.cpp$")
    # The update check with a key built in has a program of its own (below).
    list(FILTER sources EXCLUDE REGEX "/built_in_key_test\\.cpp$")
    if(NOT sources)
        continue()
    endif()
    add_executable(${area}_tests ${sources})
    target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${area}_tests PRIVATE fenwix_${area} fenwix_test_support gtest
                                                fenwix_test_main)
    if(area IN_LIST FENWIX_SERVICE_TEST_AREAS)
        target_link_libraries(${area}_tests PRIVATE fenwix_internal)
    endif()
endforeach()

# The update check of a library built with the publisher's key (see CMakeLists.txt).
add_executable(update_built_in_key_tests update/built_in_key_test.cpp
                                         ${PROJECT_SOURCE_DIR}/update/BuiltInKey.cpp)
target_include_directories(update_built_in_key_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(update_built_in_key_tests PRIVATE
    FENWIX_BUILT_IN_UPDATE_KEY="${FENWIX_TEST_BUILT_IN_KEY}")
target_link_libraries(update_built_in_key_tests PRIVATE fenwix_internal fenwix_test_support gtest
                                                        fenwix_test_main)

# The library as a game loads it: fenwix.dll through its import library, the tests including only
# its public headers.
fenwix_windows_sources(api_sources api)
add_executable(api_tests ${api_sources})
target_include_directories(api_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(api_tests PRIVATE fenwix fenwix_test_support gtest fenwix_test_main)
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
add_library(recording_browser SHARED support/win32/recording_browser/RecordingBrowser.cpp
                                     support/win32/recording_browser/recording_browser.def)
set_target_properties(recording_browser PROPERTIES PREFIX "")
# The exports are named undecorated, as COM looks them up, on 32-bit Windows too.
target_link_options(recording_browser PRIVATE -Wl,--enable-stdcall-fixup)
target_link_libraries(recording_browser PRIVATE oleaut32 ole32 uuid user32)
add_executable(recording_program WIN32 support/win32/recording_program/RecordingProgram.cpp)
target_link_libraries(recording_program PRIVATE shell32)
file(GLOB browser_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ads/browser_*_win32_test.cpp)
add_executable(browser_tests ${CMAKE_CURRENT_SOURCE_DIR}/ads/browser_placement_test.cpp
                             ${browser_test_sources})
target_include_directories(browser_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(browser_tests PRIVATE fenwix_ads gtest gtest_main)
add_dependencies(browser_tests recording_browser recording_program)
