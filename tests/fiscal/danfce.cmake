# The DANFCe tests. The sample NFC-e documents are the project's shared reference data next to the
# repository (../shared); the tests skip with a message when it is not there.
set(quelvo_danfce_shared "${CMAKE_SOURCE_DIR}/../shared")

quelvo_add_test(tst_danfce SOURCES tst_danfce.cpp LINKS quelvo_fiscal LABELS unit)
target_compile_definitions(tst_danfce PRIVATE QUELVO_SHARED_DIR="${quelvo_danfce_shared}"
                                              QUELVO_FISCAL_GOLDEN="${CMAKE_CURRENT_SOURCE_DIR}/golden")

quelvo_add_test(tst_danfce_pdf SOURCES tst_danfce_pdf.cpp
  LINKS quelvo_fiscal_ui quelvo_testsupport quelvo_printer_double quelvo_tools LABELS "sqlite;ui")
target_compile_definitions(tst_danfce_pdf PRIVATE QUELVO_SHARED_DIR="${quelvo_danfce_shared}")
