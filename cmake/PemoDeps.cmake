# Third-party libraries from the system. Debian's static SQLite and mbedTLS archives are not
# position-independent, so the shared libraries are linked.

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
