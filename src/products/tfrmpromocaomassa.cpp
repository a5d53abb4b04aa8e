/*
 * Edits the period of a mass promotion in four masked fields: start date, start hour, end date and
 * end hour. The fields start from periodoinicial for today on the terminal clock. Each field is
 * passed through corrigedata or corrigehora when its editing finishes, and periodo() applies the
 * same correction to all four text values when it is read. Up and Down move through the fields in
 * order, and Enter advances to the next one or, on the end hour, saves. salvar gives the period to
 * criapromocoes and closes the window only when that succeeds, after which salvou() is true.
 */
#include "products/tfrmpromocaomassa.h"

#include "common/tfrmcomum.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::products {

namespace {
// These formats match the masks "99/99/9999" and "99:99". They are used both to seed the fields
// and to rewrite a field after it is corrected.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
const QString FormatoHora = QStringLiteral("hh:mm");
} // namespace

Tfrmpromocaomassa::Tfrmpromocaomassa(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Tfrmpromocaomassa"));
    setWindowTitle(QStringLiteral("Promoção em massa"));
    molduraSemIcones(this);

    const PeriodoPromocao p = periodoinicial(ctx.clock().now().date());
    // Each field corrects itself through corrige whenever its editing finishes.
    auto campo = [this](const QString& nome, const QString& texto, const QString& mascara) {
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(nome);
        e->setInputMask(mascara);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { corrige(e); });
        return e;
    };
    m_dti = campo(QStringLiteral("edtdti"), p.dti.toString(FormatoData), QStringLiteral("99/99/9999"));
    m_hi = campo(QStringLiteral("edthi"), p.hi.toString(FormatoHora), QStringLiteral("99:99"));
    m_dtf = campo(QStringLiteral("edtdtf"), p.dtf.toString(FormatoData), QStringLiteral("99/99/9999"));
    m_hf = campo(QStringLiteral("edthf"), p.hf.toString(FormatoHora), QStringLiteral("99:99"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data início"), m_dti);
    form->addRow(QStringLiteral("Hora início"), m_hi);
    form->addRow(QStringLiteral("Data fim"), m_dtf);
    form->addRow(QStringLiteral("Hora fim"), m_hf);

    // The "&" makes Alt+S a shortcut for saving.
    auto* btsalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btsalvar->setObjectName(QStringLiteral("btsalvar"));
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    voltar->setObjectName(QStringLiteral("btvoltar"));
    connect(btsalvar, &QPushButton::clicked, this, &Tfrmpromocaomassa::salvar);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btsalvar);
    botoes->addWidget(voltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Promoção de preços"), this));
    layout->addLayout(form);
    layout->addLayout(botoes);

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    const QList<QLineEdit*> ordem{m_dti, m_hi, m_dtf, m_hf};
    for (qsizetype i = 0; i < ordem.size(); ++i) {
        // The index is clamped at both ends: at i = 0, Up stays on m_dti, and at i = 3, Down stays
        // on m_hf.
        QLineEdit* anterior = ordem[i > 0 ? i - 1 : 0];
        QLineEdit* proximo = ordem[i + 1 < ordem.size() ? i + 1 : i];
        keys->on(ordem[i], Qt::Key_Up, [anterior] { anterior->setFocus(); });
        keys->on(ordem[i], Qt::Key_Down, [proximo] { proximo->setFocus(); });
        // Enter on the last field saves instead of moving focus, so the whole period can be
        // entered with the keyboard.
        if (ordem[i] == m_hf)
            keys->onEnter(m_hf, [this] { salvar(); });
        else
            keys->onEnter(ordem[i], [proximo] { proximo->setFocus(); });
    }
    keys->install();
    m_dti->setFocus();
}

void Tfrmpromocaomassa::corrige(QLineEdit* campo) {
    const QDate hoje = m_ctx.clock().now().date();
    // The hour's second argument is 00:00 for the start and 23:59 for the end, the same as in
    // periodo(), so what a field shows after correction is what gets saved.
    if (campo == m_dti || campo == m_dtf)
        campo->setText(corrigedata(campo->text(), hoje).toString(FormatoData));
    else
        campo->setText(corrigehora(campo->text(), campo == m_hi ? QTime(0, 0) : QTime(23, 59)).toString(FormatoHora));
}

PeriodoPromocao Tfrmpromocaomassa::periodo() const {
    const QDate hoje = m_ctx.clock().now().date();
    // The period is worked out again from the text, so a field whose editing has not finished is
    // corrected too.
    return {corrigedata(m_dti->text(), hoje), corrigehora(m_hi->text(), QTime(0, 0)), corrigedata(m_dtf->text(), hoje),
            corrigehora(m_hf->text(), QTime(23, 59))};
}

void Tfrmpromocaomassa::salvar() {
    // When creating the offers fails, the window stays open and m_salvou stays false.
    if (!criapromocoes(m_ctx, periodo())) return;
    m_salvou = true;
    accept();
}

} // namespace quelvo::products
