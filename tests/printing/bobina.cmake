# The printer on the screen: raw jobs read back into lines, codes and marks.
quelvo_add_test(tst_bobina SOURCES tst_bobina.cpp LINKS quelvo_printing LABELS unit)
