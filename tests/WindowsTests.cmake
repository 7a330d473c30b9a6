# Test programs of the Windows build, run under Wine by tools/windows/run-tests.sh. GoogleTest is
# built here from Debian's sources, for the same compiler and C++ runtime as the library.
#
# GoogleTest's own main serves: on Windows the machine store is the registry, which the Linux
# main's choice of a store of one's own does not apply to.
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
list(TRANSFORM FENWIX_LINUX_ONLY_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

foreach(area IN LISTS FENWIX_LAYERS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
    list(REMOVE_ITEM sources ${FENWIX_LINUX_ONLY_TESTS})
    add_executable(${area}_tests ${sources})
    target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${area}_tests PRIVATE fenwix_${area} gtest gtest_main)
endforeach()

# The program the process tests start, which writes back the arguments it was given.
if(TARGET platform_tests)
    add_executable(platform_argv_writer platform/helpers/argv_writer.cpp)
    add_dependencies(platform_tests platform_argv_writer)
    target_compile_definitions(platform_tests PRIVATE
        FENWIX_ARGV_WRITER="$<TARGET_FILE_NAME:platform_argv_writer>")
endif()
