# The NFC-e tests. The official schemas and samples are the project's shared reference data, kept next
# to the repository (../shared); the tests skip with a message when it is not there.
set(quelvo_fiscal_shared "${CMAKE_SOURCE_DIR}/../shared")
find_package(OpenSSL 3 REQUIRED)

quelvo_add_test(tst_nfce_pieces SOURCES tst_nfce_pieces.cpp LINKS quelvo_fiscal LABELS unit)

quelvo_add_test(tst_nfce_certificate
  SOURCES tst_nfce_certificate.cpp test_certificates.cpp
  LINKS quelvo_fiscal quelvo_testsupport quelvo_tools OpenSSL::Crypto
  LABELS sqlite)

quelvo_add_test(tst_nfce_assembly
  SOURCES tst_nfce_assembly.cpp test_certificates.cpp
  LINKS quelvo_fiscal quelvo_testsupport quelvo_tools OpenSSL::Crypto
  LABELS "sqlite;pg")

foreach(t tst_nfce_pieces tst_nfce_certificate tst_nfce_assembly)
  target_compile_definitions(${t} PRIVATE QUELVO_SHARED_DIR="${quelvo_fiscal_shared}"
                                          QUELVO_FISCAL_GOLDEN="${CMAKE_CURRENT_SOURCE_DIR}/golden")
endforeach()
