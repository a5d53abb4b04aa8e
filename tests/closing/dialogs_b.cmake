# The additional sale data, the delivery address of a recorded sale and the down payment of a plan.
quelvo_add_test(tst_sale_data SOURCES tst_sale_data.cpp LINKS quelvo_closing quelvo_testsupport quelvo_tools
                LABELS "sqlite;pg")
quelvo_add_test(tst_tfrmdadosvenda SOURCES tst_tfrmdadosvenda.cpp
                LINKS quelvo_closing_ui quelvo_testsupport quelvo_tools LABELS ui)
quelvo_add_test(tst_tfrmentrada SOURCES tst_tfrmentrada.cpp
                LINKS quelvo_closing_ui quelvo_testsupport quelvo_tools LABELS ui)
