// The TEF's screens: the operation window (payment, administrative, cancellation), its option list
// and its field entry.
#pragma once

#include "app/context.h"
#include "payments/cliente_tef.h"
#include "payments/tef_paygo.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvo::payments {

// "Selecione uma opção": Enter chooses, Esc gives up (-1), typing an option's number picks it.
class Tfrmmenutefpaygo : public QDialog {
    Q_OBJECT
public:
    Tfrmmenutefpaygo(Dialogs& dialogs, const QString& titulo, const QStringList& opcoes, QWidget* parent = nullptr);
    int escolha() const { return m_escolha; }
    QListWidget* lista() const { return m_lista; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Dialogs& m_dialogs;
    QListWidget* m_lista;
    QString m_digitado;
    int m_escolha = -1;
};

// "Forneça a informação": one value of the size and kind the TEF asks; Esc answers nothing.
class Tfrmobtemcampotefpaygo : public QDialog {
    Q_OBJECT
public:
    Tfrmobtemcampotefpaygo(Dialogs& dialogs, const CampoTef& campo, QWidget* parent = nullptr);
    std::optional<QString> valor() const { return m_valor; }
    QLineEdit* edit() const { return m_edit; }
    // Whether the text may stand in the field as typed so far (the kind's characters only).
    static bool aceita(TipoCampo tipo, const QString& texto);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void confirma();
    Dialogs& m_dialogs;
    CampoTef m_campo;
    TipoCampo m_tipo;
    QLineEdit* m_edit;
    std::optional<QString> m_valor;
};

// The operation window: shown while the TEF works, it answers the TEF's events. Esc asks the TEF to
// cancel and waits for its answer (an approval that still comes is kept); after a rejection Enter
// tries again and Esc gives up.
class Tfrmtefpaygo : public QDialog, public EventosTef {
    Q_OBJECT
public:
    Tfrmtefpaygo(TerminalContext& ctx, ModoTef modo, const TTEF_PAYGO_Req& req, const QString& nomeTef,
                 QWidget* parent = nullptr);

    bool esperando(const QString& operacao) override;
    void mensagem(const QString& operador, const QString& cliente, int tempoMs) override;
    int menu(const QString& titulo, const QStringList& opcoes) override;
    std::optional<QString> campo(const CampoTef& c) override;
    void qrcode(const QString& dados) override;
    void log(const QString&) override {}
    bool repete(const QString& motivo) override;
    bool confirmapendente(const QString& texto) override;

    QLabel* painelMensagem() const { return m_mensagem; }
    QPushButton* botaoRepetir() const { return m_repetir; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {} // Esc is handled by the key map

private:
    TerminalContext& m_ctx;
    QLabel* m_titulo;
    QLabel* m_mensagem;
    QLabel* m_qrcode;
    QLabel* m_segundos;
    QPushButton* m_cancelar;
    QPushButton* m_repetir;
    QElapsedTimer m_desde;
    QTimer m_relogio;
    bool m_cancelarPedido = false;
    int m_resposta = 0; // in repete: 1 Enter, -1 Esc
};

// The factory the terminal installs: each operation in a Tfrmtefpaygo over the active window.
FabricaTelaTef fabricatelatef();

} // namespace quelvo::payments
