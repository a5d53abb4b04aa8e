# The fiscal XML files go through the store's file service when the store is remote.
target_link_libraries(quelvo_fiscal PUBLIC quelvo_network)
