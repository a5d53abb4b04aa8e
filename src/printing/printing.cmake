# Raw printing: CUPS queues are reached through libcups (Debian ships no cups.pc; FindCups does it).
find_package(Cups REQUIRED)
target_link_libraries(quelvo_printing PRIVATE Cups::Cups)
