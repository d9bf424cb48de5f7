# Third-party libraries from the system. Debian's static SQLite and mbedTLS archives are not
# position-independent, so the shared libraries are linked. The Windows build links the static
# archives that scripts/windows-deps cross-builds.

# picojson is a single header.
find_path(PICOJSON_INCLUDE_DIR picojson.h REQUIRED)
add_library(pemo_picojson INTERFACE)
target_include_directories(pemo_picojson SYSTEM INTERFACE "${PICOJSON_INCLUDE_DIR}")
# Keep 64-bit integers exact when reading numbers.
target_compile_definitions(pemo_picojson INTERFACE PICOJSON_USE_INT64=1)

# mbedTLS ships neither a CMake nor a pkg-config file.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/ssl.h REQUIRED)
find_library(MBEDTLS_LIBRARY mbedtls REQUIRED)
find_library(MBEDX509_LIBRARY mbedx509 REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(pemo_mbedtls INTERFACE)
target_include_directories(pemo_mbedtls SYSTEM INTERFACE "${MBEDTLS_INCLUDE_DIR}")
target_link_libraries(pemo_mbedtls INTERFACE
    "${MBEDTLS_LIBRARY}" "${MBEDX509_LIBRARY}" "${MBEDCRYPTO_LIBRARY}")
if(WIN32)
    # The Windows build of mbedTLS uses the alternate threading layer, whose mutex type lives in
    # the project (pemo-plug/net/mbedtls-windows), and Winsock and CryptoAPI underneath.
    target_include_directories(pemo_mbedtls SYSTEM INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../pemo-plug/net/mbedtls-windows")
    target_link_libraries(pemo_mbedtls INTERFACE ws2_32 advapi32 bcrypt)
endif()
