# Payment methods, instalment plans, credit exposure and change.
quelvo_add_test(tst_instalments SOURCES tst_instalments.cpp LINKS quelvo_testsupport quelvo_closing
                LABELS "unit;sqlite")
quelvo_add_test(tst_payment_methods SOURCES tst_payment_methods.cpp LINKS quelvo_testsupport quelvo_closing
                LABELS "sqlite;pg")
