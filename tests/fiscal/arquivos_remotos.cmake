# The NFC-e files of a terminal on a remote store, through our file service on loopback; the schema check
# of the cancellation and inutilization requests.
quelvo_add_test(tst_nfce_arquivos_remotos
  SOURCES tst_nfce_arquivos_remotos.cpp
  LINKS quelvo_fiscal quelvo_fileservice quelvo_testsupport quelvo_tools Qt6::Network
  LABELS "sqlite;pg")
quelvo_add_test(tst_eventos_esquema SOURCES tst_eventos_esquema.cpp LINKS quelvo_fiscal LABELS unit)
foreach(t tst_nfce_arquivos_remotos tst_eventos_esquema)
  target_compile_definitions(${t} PRIVATE QUELVO_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/data/schemas" QUELVO_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/tests/fiscal/samples")
endforeach()
