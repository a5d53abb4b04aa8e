# The page reports of a recorded sale: the data they print, and the forms laid out, drawn and exported.
quelvo_add_test(tst_report_data SOURCES tst_report_data.cpp tst_report_fixture.h
                LINKS quelvo_testsupport quelvo_printing quelvo_tools LABELS "sqlite;pg")
quelvo_add_test(tst_report_forms SOURCES tst_report_forms.cpp tst_report_fixture.h
                LINKS quelvo_testsupport quelvo_printing_ui quelvo_tools LABELS "ui;sqlite")
