# A day at the counter: the real program on a demo shop in SQLite, driven only by its keys.
find_package(OpenSSL 3 REQUIRED)
if(TARGET quelvo_sefaz_double)
  quelvo_add_test(tst_dia_no_caixa
    SOURCES tst_dia_no_caixa.cpp ${CMAKE_SOURCE_DIR}/tests/fiscal/test_certificates.cpp
    LINKS quelvo_programa quelvo_e2e_support quelvo_sefaz_double quelvo_testsupport quelvo_tools
          OpenSSL::Crypto Qt6::Network
    LABELS "sqlite;ui"
    TIMEOUT 240)
  target_compile_definitions(tst_dia_no_caixa PRIVATE QUELVO_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/data/schemas" QUELVO_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/tests/fiscal/samples")
endif()
