# The DANFCe: raw printing of the roll form goes through the printing layer; QR images by libqrencode.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(quelvo_fiscal PUBLIC quelvo_printing PkgConfig::QRENCODE)
