// The delivery address of a recorded sale, edited from the sale-finished screen.
#pragma once

#include "app/context.h"
#include "closing/delivery_address.h"

#include <QDialog>
#include <QList>

class QLineEdit;

namespace quelvo::closing {

// Tfrmenderecoentrega on the recorded sale `venda`, modal; true when "Salvar" wrote the address.
bool enderecoentrega(TerminalContext& ctx, qint64 venda, QWidget* parent);

class Tfrmenderecoentrega : public QDialog {
    Q_OBJECT

public:
    Tfrmenderecoentrega(TerminalContext& ctx, qint64 venda, QWidget* parent = nullptr);

    // Why the sale's address could not be read; empty when it was.
    const QString& erroAbertura() const { return m_erroAbertura; }
    bool salvo() const { return m_salvo; }

    // edtenderecoentrega, edtbairroentrega, edtcidadeentrega, edtobsentrega.
    QLineEdit* campo(const char* nome) const;

private:
    void salva();
    void proximo(QWidget* de, int passo);

    TerminalContext& m_ctx;
    qint64 m_venda;
    QString m_erroAbertura;
    bool m_salvo = false;
    QList<QWidget*> m_ordem;
};

} // namespace quelvo::closing
