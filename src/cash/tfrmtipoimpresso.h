// "Seleção do tipo de impressão": receipt printer or page printer, for every listing that offers both.
#pragma once

#include <QDialog>

namespace quelvo::cash {

// What escolhetipoimpressao answers.
enum TipoImpressao : int {
    ImpressaoMiniImpressora = 0, // "1 - Mini impressora 80mm"
    ImpressaoGrafica = 2,        // "3 - Impressora do windows"
    ImpressaoVoltar = 99,        // "ESC - Voltar"
};

class Tfrmtipoimpresso : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmtipoimpresso(QWidget* parent = nullptr);
    int tipo() const { return m_tipo; }

private:
    void escolhe(int tipo);
    int m_tipo = ImpressaoVoltar;
};

// Shows the window and returns 0, 2 or 99.
int escolhetipoimpressao(QWidget* parent);

} // namespace quelvo::cash
