# The NFC-e: XML with libxml2, the signature with xmlsec on OpenSSL 3, the schema check with libxml2.
# xmlsec's compile flags (XMLSEC_CRYPTO_OPENSSL, XMLSEC_NO_SIZE_T, ...) come with its imported target and
# must reach every file that includes its headers.
find_package(OpenSSL 3 REQUIRED)
pkg_check_modules(XMLSEC REQUIRED IMPORTED_TARGET xmlsec1-openssl)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(quelvo_fiscal PUBLIC PkgConfig::XMLSEC PkgConfig::LIBXML2 OpenSSL::Crypto)

# The NFC-e benchmark (bench/bench_nfce.cpp) runs on the tests' shop: bench/CMakeLists.txt calls this, and
# it builds only when the tests' support library exists.
function(quelvo_add_bench_nfce)
  if(NOT TARGET quelvo_testsupport)
    return()
  endif()
  find_package(OpenSSL 3 REQUIRED)
  add_executable(bench_nfce ${PROJECT_SOURCE_DIR}/bench/bench_nfce.cpp
                            ${PROJECT_SOURCE_DIR}/tests/fiscal/test_certificates.cpp)
  target_link_libraries(bench_nfce PRIVATE benchmark::benchmark quelvo_fiscal quelvo_tools quelvo_testsupport
                        OpenSSL::Crypto Qt6::Core Qt6::Sql)
  target_include_directories(bench_nfce PRIVATE ${PROJECT_SOURCE_DIR}/tests/fiscal)
  target_compile_definitions(bench_nfce PRIVATE QUELVO_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/data/schemas")
  quelvo_apply_conventions(bench_nfce)
endfunction()
