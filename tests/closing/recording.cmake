quelvo_add_test(tst_recording_script SOURCES tst_recording_script.cpp
                LINKS quelvo_testsupport quelvo_closing quelvo_tools LABELS "sqlite;pg")
