# The small dialogs of the closing screen: their rules without windows, and the windows driven by keys.
quelvo_add_test(tst_closing_math SOURCES tst_closing_math.cpp LINKS quelvo_closing LABELS unit)
quelvo_add_test(tst_closing_dialogs SOURCES tst_closing_dialogs.cpp
  LINKS quelvo_closing_ui quelvo_testsupport quelvo_tools LABELS "ui;sqlite;pg")
