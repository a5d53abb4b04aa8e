# The printer on the screen draws QR codes with libqrencode.
pkg_check_modules(QRENCODE_BOBINA REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(quelvo_printing_ui PRIVATE PkgConfig::QRENCODE_BOBINA)
