# Transmission, contingency and records of the NFC-e against the tax authority double, on SQLite and,
# when the test server is there, on PostgreSQL with our file service.
function(quelvo_teste_sefaz nome)
  if(TARGET quelvo_sefaz_double)
    quelvo_add_test(${nome}
      SOURCES ${nome}.cpp test_certificates.cpp
      LINKS quelvo_fiscal quelvo_sefaz_double quelvo_testsupport quelvo_tools quelvo_fileservice OpenSSL::Crypto
            Qt6::Network
      LABELS "sqlite;pg")
    target_compile_definitions(${nome} PRIVATE ${quelvo_fiscal_reference})
  endif()
endfunction()

quelvo_teste_sefaz(tst_sefaz)
quelvo_teste_sefaz(tst_sefaz_recusas)
