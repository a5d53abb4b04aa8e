# The closing screen: its logic with scripted windows, and the window driven by its keys.
quelvo_add_test(tst_closing_session SOURCES tst_closing_session.cpp scripted_closing_dialogs.h
                LINKS quelvo_testsupport quelvo_closing quelvo_tools LABELS sqlite)
quelvo_add_test(tst_tfrmfimg SOURCES tst_tfrmfimg.cpp scripted_closing_dialogs.h
                LINKS quelvo_testsupport quelvo_closing_ui quelvo_tools LABELS ui)
