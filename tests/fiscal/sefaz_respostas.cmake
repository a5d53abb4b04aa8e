# The authority's answers one by one (denial, batches, faults, hangs, duplicates, queries, inutilization).
quelvo_teste_sefaz(tst_sefaz_respostas)
