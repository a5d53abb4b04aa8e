# The DANFCe tests, on the public sample NFC-e documents of tests/fiscal/samples.

quelvo_add_test(tst_danfce SOURCES tst_danfce.cpp LINKS quelvo_fiscal LABELS unit)
target_compile_definitions(tst_danfce PRIVATE ${quelvo_fiscal_reference}
                                              QUELVO_FISCAL_GOLDEN="${CMAKE_CURRENT_SOURCE_DIR}/golden")

quelvo_add_test(tst_danfce_pdf SOURCES tst_danfce_pdf.cpp
  LINKS quelvo_fiscal_ui quelvo_testsupport quelvo_printer_double quelvo_tools LABELS "sqlite;ui")
target_compile_definitions(tst_danfce_pdf PRIVATE ${quelvo_fiscal_reference})
