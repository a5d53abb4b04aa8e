// What a screen opened from the terminal window did to the sale, so the window knows what to show again.
#pragma once

namespace quelvo {

enum class Efeito {
    Nenhum,         // nothing happened: cancelled, refused, or not available
    Feito,          // done; the sale on screen is as it was
    VendaAlterada,  // lines, customer or totals of the sale changed
    VendaConsumida, // the sale's lines were used up (losses, a stock count, offers): the window starts anew
    VendaGravada,   // the sale was recorded and its working tables emptied: the window starts a new one
    TurnoEncerrado, // the shift was closed: every window closes and the program ends
};

// Of two things done in one visit to a screen, the one that asks more of the window.
inline Efeito maisForte(Efeito a, Efeito b) {
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

} // namespace quelvo
