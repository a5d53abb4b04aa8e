# The tax authority simulator (simulador/): the loopback HTTPS server "quelvoctl sefaz" runs for the demo and
# training, and that the tests talk to; and the demo's fiscal set-up that points a terminal at it.
if(TARGET quelvo_fiscal)
  quelvo_add_library(quelvo_sefaz_simulator
    SOURCES simulador/sefaz_simulator.cpp simulador/sefaz_regras.cpp simulador/demo_fiscal.cpp
    LINKS quelvo_fiscal quelvo_store Qt6::Network Qt6::Core)
  set_target_properties(quelvo_sefaz_simulator PROPERTIES AUTOMOC ON)
endif()
