# The demo as the README walks it: "quelvoctl demo", the tax authority simulator ("quelvoctl sefaz") as a
# process of its own, and the terminal driven by the README's keys.
if(TARGET quelvo_sefaz_simulator)
  quelvo_add_test(tst_caminho_da_demo
    SOURCES tst_caminho_da_demo.cpp
    LINKS quelvo_programa quelvo_e2e_support quelvo_testsupport Qt6::Network
    LABELS "sqlite;ui;integration"
    TIMEOUT 180)
  add_dependencies(tst_caminho_da_demo quelvoctl)
  target_compile_definitions(tst_caminho_da_demo PRIVATE QUELVOCTL="$<TARGET_FILE:quelvoctl>")
endif()
