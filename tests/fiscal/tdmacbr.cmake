# The fiscal module as the terminal installs it, against the tax authority double.
if(TARGET quelvo_sefaz_double)
  quelvo_add_test(tst_tdmacbr
    SOURCES tst_tdmacbr.cpp test_certificates.cpp
    LINKS quelvo_fiscal quelvo_printing quelvo_sefaz_double quelvo_testsupport quelvo_tools OpenSSL::Crypto Qt6::Network
    LABELS sqlite)
  target_compile_definitions(tst_tdmacbr PRIVATE QUELVO_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/data/schemas" QUELVO_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/tests/fiscal/samples")
endif()
