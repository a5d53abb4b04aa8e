// The utilities window ("Utilitários diversos"): one button per entry of the menu, its key beside it.
#pragma once

#include "products/utilities.h"

#include <QDialog>

namespace quelvo::products {

class Tfrmfiscal : public QDialog {
    Q_OBJECT

public:
    Tfrmfiscal(TerminalContext& ctx, const ModulosUtilitarios& modulos, QWidget* parent = nullptr);

    // What the entries chosen while the window was open did to the sale, for the terminal window.
    Efeito efeito() const { return m_efeito; }

    void escolhe(const EntradaUtilitario& entrada);

private:
    TerminalContext& m_ctx;
    const ModulosUtilitarios& m_modulos;
    Efeito m_efeito = Efeito::Nenhum;
    bool m_ocupado = false;
};

} // namespace quelvo::products
