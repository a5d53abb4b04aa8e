// The receipt printer on the screen: every raw job sent to the printer "tela:" is drawn on a roll of
// paper in a window of its own (40 or 48 columns as the printer model says, bold and expanded text in
// bold, QR codes and barcodes drawn, cuts and drawer kicks as marks). The roll is kept, job after job,
// until the window is closed.
#pragma once

#include "app/context.h"
#include "printing/roll_render.h"

#include <QWidget>

class QScrollArea;

namespace quelvo::printing {

class PapelBobina;

class Tfrmbobina : public QWidget, public ImpressoraNaTela {
    Q_OBJECT

public:
    explicit Tfrmbobina(TerminalContext& ctx, QWidget* parent = nullptr);
    ~Tfrmbobina() override;

    void imprime(const QByteArray& bytes, const QString& trabalho) override;

    // What the roll holds, in order, and its text lines alone joined by "\n".
    const QList<LinhaBobina>& linhas() const;
    QString texto() const;
    int colunas() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TerminalContext& m_ctx;
    QScrollArea* m_rolagem = nullptr;
    PapelBobina* m_papel = nullptr;
};

} // namespace quelvo::printing
