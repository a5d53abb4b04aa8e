// "Turnos fechados": past shifts by a filter, and the summary of one of them.
#pragma once

#include "app/context.h"
#include "cash/closed_shifts.h"
#include "cash/summary.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QCheckBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quelvo::cash {

class Tfrmturnos : public QDialog {
    Q_OBJECT

public:
    struct Acoes {
        std::function<int()> tipoImpressao;                     // escolhetipoimpressao when empty
        std::function<std::optional<qint64>()> buscaOperador;   // Tfrmbuscafunc when empty
    };

    Tfrmturnos(TerminalContext& ctx, Acoes acoes = {}, QWidget* parent = nullptr);

    void aplicar();       // "&Aplicar"
    void mostraResumo();  // page 2 for the selected shift
    void imprime();       // F5 of page 2
    void operador();      // Enter in the operator field

    const QList<store::Row>& turnos() const { return m_turnos; }
    const ResumoTurno& resumo() const { return m_resumo; }
    QTabWidget* paginas() const { return m_paginas; }
    QTableView* grade() const { return m_grade; }
    QLineEdit* edtsaldo() const { return m_edtsaldo; }
    FiltroTurnos filtro() const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void proximo(QWidget* de, int passo);
    std::optional<qint64> selecionado() const;

    TerminalContext& m_ctx;
    Acoes m_acoes;
    QList<store::Row> m_turnos;
    ResumoTurno m_resumo;
    bool m_ativado = false;
    bool m_ocupado = false;
    QTabWidget* m_paginas;
    QLineEdit *m_edtdti, *m_edtdtf, *m_edtatendente, *m_edtnomeatendente, *m_edtterminal, *m_edtloja, *m_edtcaixa;
    QTableView* m_grade;
    QList<QWidget*> m_ordem;
    QTableView *m_gradeformas, *m_gradeoperacoes, *m_grademovimentos;
    QLineEdit *m_edtentrada, *m_edtsaida, *m_edtsaldo, *m_edtvendas, *m_edtoutras, *m_edtdataabertura,
        *m_edthoraabertura;
    QCheckBox* m_detalhes;
};

} // namespace quelvo::cash
