// The sale-finished screen: every document of a recorded sale behind one letter key each.
#pragma once

#include "app/context.h"
#include "printing/report_forms.h"
#include "printing/sale_finished.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLabel;
class QPushButton;

namespace quelvo::printing {

// What key Z opens: the viewer of the recorded sale, owned by the history screens.
using VerReceita = std::function<void(qint64 numero, QWidget* parent)>;

// Tfrmfimvenda over `parent` for the sale in `dados`, modal; returns when the operator (or a document,
// by the settings) closed it.
void fimdevenda(TerminalContext& ctx, const FimDeVenda& dados, QWidget* parent, VerReceita verreceita = {});

class Tfrmfimvenda : public QDialog {
    Q_OBJECT

public:
    Tfrmfimvenda(TerminalContext& ctx, const FimDeVenda& dados, QWidget* parent = nullptr, VerReceita verreceita = {});

    SessaoFimVenda& sessao() { return m_sessao; }
    // The button of a key ("E"), or of the keyless buttons ("canhotoletramaior", "resetar", "fim").
    QPushButton* botao(const QString& nome) const;
    // Presses the key `tecla` as the keyboard does.
    void pressiona(QChar tecla);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Acao = std::function<Desfecho()>;

    void constroi();
    void instalaTeclas();
    void adiciona(QChar tecla, const QString& dica, Acao acao);
    // Runs one document or operation with the finish button disabled, then closes when it says so.
    void executa(const Acao& acao);
    void atualizaBotoes();
    void mostraTitulo(const QString& titulo, bool processando);

    // Graphic documents (report forms).
    Desfecho grafico(Formulario formulario, bool fechaDepois);
    Desfecho emailVenda();
    Desfecho verReceita();
    Desfecho editaEntrega();

    TerminalContext& m_ctx;
    SessaoFimVenda m_sessao;
    VerReceita m_verreceita;
    bool m_ativada = false;
    bool m_ocupado = false;

    QLabel* m_lbtitulo = nullptr;
    QPushButton* m_btfim = nullptr;
    QHash<QChar, Acao> m_teclas;
    QHash<QString, QPushButton*> m_botoes;
    QWidget* m_pnbotoes = nullptr;
};

} // namespace quelvo::printing
