# The 40-column printing path, the text documents and the sale-finished screen.
quelvo_add_test(tst_escpos SOURCES tst_escpos.cpp LINKS quelvo_printing LABELS unit)
quelvo_add_test(tst_text_receipts SOURCES tst_text_receipts.cpp text_printing_fixture.h
                LINKS quelvo_testsupport quelvo_printer_double quelvo_printing quelvo_tools LABELS "sqlite;pg")
quelvo_add_test(tst_sale_finished_nfce SOURCES tst_sale_finished_nfce.cpp text_printing_fixture.h
                LINKS quelvo_testsupport quelvo_printer_double quelvo_printing quelvo_tools LABELS sqlite)
quelvo_add_test(tst_tfrmfimvenda SOURCES tst_tfrmfimvenda.cpp text_printing_fixture.h
                LINKS quelvo_testsupport quelvo_printer_double quelvo_printing_ui quelvo_tools LABELS ui)
