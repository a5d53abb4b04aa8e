// "Resumo de terminal": the open shift's figures, its cancellations, the prints, and the closing.
#pragma once

#include "app/context.h"
#include "cash/summary.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace quelvo::cash {

class Tfrmresumo : public QDialog {
    Q_OBJECT

public:
    struct Acoes {
        // The print kind for a listing (escolhetipoimpressao when empty). Not used by the summary's own
        // keys, which name their printer.
        std::function<int()> tipoImpressao;
        // F3: the recorded-sale browser on that sale; the stand-in notice when empty.
        std::function<void(qint64 venda)> verVenda;
    };

    Tfrmresumo(TerminalContext& ctx, Acoes acoes = {}, QWidget* parent = nullptr);

    // Works everything out again for the open shift (also done whenever the window becomes active).
    void recalcula();
    // True once F6 closed the shift: the terminal must end.
    bool encerrou() const { return m_encerrou; }
    const ResumoTurno& resumo() const { return m_resumo; }

    // The keys' work.
    void verMovimento();         // F3
    void imprime80();            // F5
    void encerraTurno();         // F6
    void imprimeGrafico();       // F7
    void alternaDetalhes();      // F2

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void titulo(const QString& texto, bool calculando);
    void mostraRemovidos();

    TerminalContext& m_ctx;
    Acoes m_acoes;
    ResumoTurno m_resumo;
    bool m_ocupado = false;
    bool m_encerrou = false;
    bool m_recemMostrado = false; // worked out when shown: the activation that follows needs no second run
    QLabel* m_titulo;
    QTableView* m_gradeformas;
    QTableView* m_gradeoperacoes;
    QTableView* m_grademovimentos;
    QTableView* m_gradedevolucoes;
    QTableView* m_graderemovidos;
    QTabWidget* m_paginas;
    QCheckBox* m_detalhes;
    QLineEdit *m_edtnumero, *m_edtdata, *m_edthora;
    QLineEdit *m_edtentrada, *m_edtsaida, *m_edtsaldo, *m_edtvendas, *m_edtoutras;
    QLineEdit *m_edtcancelamentos, *m_edtvlcancelamentos, *m_edtcancelamentos_zirivo,
        *m_edtvlcancelamentos_zirivo;
};

} // namespace quelvo::cash
