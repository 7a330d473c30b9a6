# Test programs of the Windows build, run under Wine by tools/windows/run-tests.sh. GoogleTest is
# built here from Debian's sources, for the same compiler and C++ runtime as the library.
#
# GoogleTest's own main serves: on Windows the machine store is the registry, which the Linux
# main's choice of a store of one's own does not apply to.
set(FENWIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${FENWIX_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The test areas that run on Windows; the window tests wait for the Win32 host (#14).
set(FENWIX_WINDOWS_TEST_AREAS core)
foreach(area IN LISTS FENWIX_WINDOWS_TEST_AREAS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
    add_executable(${area}_tests ${sources})
    target_include_directories(${area}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${area}_tests PRIVATE fenwix_${area} gtest gtest_main)
endforeach()
