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

# The helpers that have a Windows form: the scripted HTTP peer, and nginx through the slots that
# tools/windows/run-tests.sh serves.
add_library(fenwix_test_support STATIC support/ScriptedServer.cpp support/NginxServer.cpp
                                       support/win32/NginxServer.cpp)
target_include_directories(fenwix_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(fenwix_test_support PUBLIC ACE::ACE Threads::Threads psapi)
add_library(fenwix_test_main OBJECT support/win32/TestMain.cpp)
target_link_libraries(fenwix_test_main PRIVATE ACE::ACE gtest)

foreach(area IN LISTS FENWIX_LAYERS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
    add_executable(${area}_tests ${sources})
    target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${area}_tests PRIVATE fenwix_${area} fenwix_test_support gtest
                                                fenwix_test_main)
endforeach()
