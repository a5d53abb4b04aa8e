# Recording a sale once: the recorded-sale values, the recording and its failures, a terminal killed at
# each stage of it (through a child program), and terminals recording at once.
quelvo_add_test(tst_recorded_sale SOURCES tst_recorded_sale.cpp LINKS quelvo_closing LABELS unit)

set(once_links quelvo_testsupport quelvo_closing quelvo_tools)
quelvo_add_test(tst_fechacupom SOURCES tst_fechacupom.cpp LINKS ${once_links} LABELS "sqlite;pg")

add_executable(recording_child recording_child.cpp)
target_link_libraries(recording_child PRIVATE ${once_links})
quelvo_apply_conventions(recording_child)
quelvo_add_test(tst_recording_crash SOURCES tst_recording_crash.cpp LINKS ${once_links} LABELS "sqlite;pg"
                TIMEOUT 600)
add_dependencies(tst_recording_crash recording_child)
target_compile_definitions(tst_recording_crash PRIVATE RECORDING_CHILD="$<TARGET_FILE:recording_child>")

quelvo_add_test(tst_recording_concurrency SOURCES tst_recording_concurrency.cpp LINKS ${once_links}
                LABELS "sqlite;pg")
