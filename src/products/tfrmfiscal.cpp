// The utilities window: buttons and keys built from the menu's entries; the entries' work is the modules'.
#include "products/tfrmfiscal.h"

#include "common/tfrmcomum.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace quelvo::products {

// The paygotef setting is read once here, so a PayGo-only button keeps the enabled state it had
// when the window opened.
Tfrmfiscal::Tfrmfiscal(TerminalContext& ctx, const ModulosUtilitarios& modulos, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modulos(modulos) {
    setObjectName(QStringLiteral("Tfrmfiscal"));
    setWindowTitle(QStringLiteral("Utilitários diversos"));
    molduraSemIcones(this);

    const bool paygotef = ctx.path().boolean(QStringLiteral("paygotef"));
    auto* grade = new QGridLayout;
    int i = 0;
    for (const EntradaUtilitario& entrada : entradasUtilitarios()) {
        auto* b = botaoDeTecla(entrada.legenda.toString(), this);
        // The object name is "bt" plus the caption's first character, e.g. "btD" or "bt1"; the
        // keyless TEF entry still gets "btT" from its caption.
        b->setObjectName(QStringLiteral("bt") + entrada.legenda.first(1).toString());
        b->setEnabled(botaoHabilitado(entrada, paygotef));
        // Capturing entrada by reference holds because each element lives in the static table
        // EntradasUtilitarios for the whole run.
        connect(b, &QPushButton::clicked, this, [this, &entrada] { escolhe(entrada); });
        // The buttons fill two columns row by row, so the 14 entries take 7 rows; the fourth entry
        // (i = 3) lands in row 1, column 1.
        grade->addWidget(b, i / 2, i % 2);
        ++i;
    }
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    voltar->setObjectName(QStringLiteral("btvoltar"));
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addWidget(voltar);

    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->onText(this, [this](const QString& texto) {
        // Only single-character text picks an entry, and the key reaches entries whose button is
        // disabled too, e.g. 'e' opens Entregas.
        const EntradaUtilitario* entrada = texto.size() == 1 ? entradaDaTecla(texto.front()) : nullptr;
        if (!entrada) return false;
        escolhe(*entrada);
        return true;
    });
    keys->install();
}

void Tfrmfiscal::escolhe(const EntradaUtilitario& entrada) {
    // A second key while a module's screen is open would start a second piece of work on the same sale.
    if (m_ocupado) return;
    Acionamento a;
    {
        // The rollback puts m_ocupado back to false when the block ends, even when aciona leaves
        // by an exception.
        QScopedValueRollback ocupado(m_ocupado, true);
        a = m_modulos.aciona(entrada, m_ctx);
    }
    // The effect is combined over every entry chosen while the window is open, and efeito()
    // reports the result.
    m_efeito = maisForte(m_efeito, a.efeito);
    if (a.fecha) accept();
}

} // namespace quelvo::products
