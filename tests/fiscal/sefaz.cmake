# Transmission, contingency and records of the NFC-e against the tax authority double.
if(TARGET quelvo_sefaz_double)
  quelvo_add_test(tst_sefaz
    SOURCES tst_sefaz.cpp test_certificates.cpp
    LINKS quelvo_fiscal quelvo_sefaz_double quelvo_testsupport quelvo_tools OpenSSL::Crypto Qt6::Network
    LABELS sqlite)
  target_compile_definitions(tst_sefaz PRIVATE QUELVO_SHARED_DIR="${quelvo_fiscal_shared}")
endif()
