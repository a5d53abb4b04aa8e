# Two terminals selling at once on one PostgreSQL store: each is the whole program in a child process.
add_executable(caixa_child caixa_child.cpp)
target_link_libraries(caixa_child PRIVATE quelvo_programa quelvo_e2e_support quelvo_common_ui Qt6::Test Qt6::Widgets)
quelvo_apply_conventions(caixa_child)

find_package(OpenSSL 3 REQUIRED)
quelvo_add_test(tst_dois_caixas
                SOURCES tst_dois_caixas.cpp ${CMAKE_SOURCE_DIR}/tests/fiscal/test_certificates.cpp
                LINKS quelvo_e2e_support quelvo_sefaz_double quelvo_testsupport quelvo_tools quelvo_fileservice
                      quelvo_cash quelvo_store OpenSSL::Crypto Qt6::Network
                LABELS "pg;ui" TIMEOUT 180)
add_dependencies(tst_dois_caixas caixa_child)
target_compile_definitions(tst_dois_caixas PRIVATE CAIXA_CHILD="$<TARGET_FILE:caixa_child>"
                           QUELVO_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/data/schemas" QUELVO_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/tests/fiscal/samples")
