# The NFC-e: XML with libxml2, the signature with xmlsec on OpenSSL 3, the schema check with libxml2.
# xmlsec's compile flags (XMLSEC_CRYPTO_OPENSSL, XMLSEC_NO_SIZE_T, ...) come with its imported target and
# must reach every file that includes its headers.
find_package(OpenSSL 3 REQUIRED)
pkg_check_modules(XMLSEC REQUIRED IMPORTED_TARGET xmlsec1-openssl)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(quelvo_fiscal PUBLIC PkgConfig::XMLSEC PkgConfig::LIBXML2 OpenSSL::Crypto)
