# The packages of the Windows build, which Debian packages only partly for MinGW-w64: zlib comes
# from the cross tree, ACE and libsodium are built statically by tools/windows/prepare.sh, and
# minizip is compiled here from its sources. Each is an imported target of the same name as on
# Linux, or of its own where Linux has none.
#
#   FENWIX_ACE_ROOT      a static ACE for this architecture (ace/ headers, lib/libACE.a)
#   FENWIX_MINIZIP_ROOT  minizip's sources (zip.c, unzip.c, ioapi.c, iowin32.c and headers)
#   FENWIX_SODIUM_ROOT   a static libsodium for this architecture (include/, lib/libsodium.a);
#                        by default sodium-<arch> beside FENWIX_ACE_ROOT, where prepare.sh puts it
#
# make windows passes the first two (build-windows/ace-<arch>, build-windows/src/minizip).

set(FENWIX_ACE_ROOT "" CACHE PATH "A static ACE built for this Windows architecture")
set(FENWIX_MINIZIP_ROOT "" CACHE PATH "minizip's sources")

find_path(FENWIX_ACE_INCLUDE_DIR ace/ACE.h PATHS ${FENWIX_ACE_ROOT} NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
find_library(FENWIX_ACE_LIBRARY NAMES libACE.a PATHS ${FENWIX_ACE_ROOT}/lib NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH)
if(NOT FENWIX_ACE_INCLUDE_DIR OR NOT FENWIX_ACE_LIBRARY)
    message(FATAL_ERROR "No static ACE in FENWIX_ACE_ROOT='${FENWIX_ACE_ROOT}' "
                        "(make windows builds one in build-windows/ace-<arch>)")
endif()
add_library(ACE::ACE STATIC IMPORTED)
set_target_properties(ACE::ACE PROPERTIES
    IMPORTED_LOCATION ${FENWIX_ACE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FENWIX_ACE_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS "ACE_AS_STATIC_LIBS;__ACE_INLINE__"
    INTERFACE_COMPILE_OPTIONS -mthreads
    INTERFACE_LINK_LIBRARIES "ws2_32;mswsock;iphlpapi;wsock32;netapi32")

# libsodium for the signatures of update answers, linked into the DLL: no DLL of its own.
get_filename_component(fenwix_ace_folder "${FENWIX_ACE_ROOT}" NAME)
string(REPLACE "ace-" "sodium-" fenwix_sodium_folder "${fenwix_ace_folder}")
get_filename_component(fenwix_sodium_default "${FENWIX_ACE_ROOT}/../${fenwix_sodium_folder}"
                       ABSOLUTE)
set(FENWIX_SODIUM_ROOT "${fenwix_sodium_default}" CACHE PATH
    "A static libsodium built for this Windows architecture")
find_path(FENWIX_SODIUM_INCLUDE_DIR sodium.h PATHS ${FENWIX_SODIUM_ROOT}/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
find_library(FENWIX_SODIUM_LIBRARY NAMES libsodium.a PATHS ${FENWIX_SODIUM_ROOT}/lib
             NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT FENWIX_SODIUM_INCLUDE_DIR OR NOT FENWIX_SODIUM_LIBRARY)
    message(FATAL_ERROR "No static libsodium in FENWIX_SODIUM_ROOT='${FENWIX_SODIUM_ROOT}' "
                        "(make windows builds one in build-windows/sodium-<arch>)")
endif()
add_library(sodium::sodium STATIC IMPORTED)
# SODIUM_STATIC: its declarations without dllimport.
set_target_properties(sodium::sodium PROPERTIES
    IMPORTED_LOCATION ${FENWIX_SODIUM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FENWIX_SODIUM_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)

# The static archive, so that the programs and the DLL need no zlib1.dll beside them.
find_library(FENWIX_ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_path(FENWIX_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${FENWIX_ZLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FENWIX_ZLIB_INCLUDE_DIR})

find_path(FENWIX_MINIZIP_INCLUDE_DIR zip.h PATHS ${FENWIX_MINIZIP_ROOT} NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT FENWIX_MINIZIP_INCLUDE_DIR)
    message(FATAL_ERROR "No minizip sources in FENWIX_MINIZIP_ROOT='${FENWIX_MINIZIP_ROOT}' "
                        "(make windows unpacks them in build-windows/src)")
endif()
enable_language(C)
add_library(fenwix_minizip STATIC
    ${FENWIX_MINIZIP_INCLUDE_DIR}/ioapi.c
    ${FENWIX_MINIZIP_INCLUDE_DIR}/iowin32.c
    ${FENWIX_MINIZIP_INCLUDE_DIR}/unzip.c
    ${FENWIX_MINIZIP_INCLUDE_DIR}/zip.c)
# Their own code, not ours: built without the project's warnings. Its encryption table pointer
# is declared unsigned long where zlib's is z_crc_t; on Windows both are 32 bits wide.
set_target_properties(fenwix_minizip PROPERTIES COMPILE_OPTIONS -Wno-incompatible-pointer-types)
# Its headers are included as <minizip/...>, as Debian installs them on Linux.
file(GLOB minizip_headers ${FENWIX_MINIZIP_INCLUDE_DIR}/*.h)
file(COPY ${minizip_headers} DESTINATION ${PROJECT_BINARY_DIR}/minizip-include/minizip)
target_include_directories(fenwix_minizip PRIVATE ${FENWIX_MINIZIP_INCLUDE_DIR})
target_include_directories(fenwix_minizip SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/minizip-include)
target_link_libraries(fenwix_minizip PUBLIC ZLIB::ZLIB)
add_library(minizip::minizip ALIAS fenwix_minizip)

# Every program and the DLL carry the C++ runtime and the thread library within them: nothing
# from the compiler's folders has to be shipped beside them.
add_link_options(-static)
