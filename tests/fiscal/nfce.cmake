# The NFC-e tests.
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
  target_compile_definitions(${t} PRIVATE ${quelvo_fiscal_reference}
                                          QUELVO_FISCAL_GOLDEN="${CMAKE_CURRENT_SOURCE_DIR}/golden")
endforeach()
