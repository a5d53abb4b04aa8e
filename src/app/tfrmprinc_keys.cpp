// The terminal window's keys: the item field, the other entry fields and the grid, each map in one place.
#include "app/tfrmprinc.h"

#include "common/tfrmcomum.h"

#include <QLineEdit>
#include <QTableView>

namespace quelvo {

using terminal::Desfecho;
using terminal::Foco;

// Creates the key map with the window as its parent, binds every handler per widget, and calls
// install() only once all bindings are in place.
void Tfrmprinc::instalaTeclas() {
    m_teclas = new KeyMap(this);
    KeyMap& k = *m_teclas;
    // Turns a no-argument ItemEntry member returning Desfecho into a key handler that runs it
    // through executa; m_entrada is dereferenced when the key is pressed, not when the map is
    // built.
    auto passo = [this](Desfecho (terminal::ItemEntry::*op)()) {
        return [this, op] { executa([this, op] { return ((*m_entrada).*op)(); }); };
    };
    // Reads the item field's text at the moment of the press, so F2 in any entry field or in the
    // grid looks up whatever is typed in the item field.
    auto cliente = [this] { selecionacliente(m_edtref->text()); };
    // Empty handler bound to F7, F10 and F12 in the entry fields and F10 in the grid, so those
    // keys run nothing there.
    auto nada = [] {};

    // The item field.
    QWidget* ref = m_edtref;
    k.onEnter(ref, passo(&terminal::ItemEntry::confirmaItem));
    k.on(ref, Qt::Key_Escape, [this] { focaGrade(); });
    k.on(ref, Qt::Key_Up, [this] { proximoCampo(false); });
    k.on(ref, Qt::Key_Down, [this] { proximoCampo(true); });
    k.on(ref, Qt::Key_F2, cliente);
    k.on(ref, Qt::Key_F3, [this] { btgaveta(); });
    k.on(ref, Qt::Key_F4, [this] { btconferencia(); });
    k.on(ref, Qt::Key_F5, [this] { btvista(); });
    k.on(ref, Qt::Key_F6, [this] { dados(); });
    k.on(ref, Qt::Key_F7, [this] { btorcamento(); });
    k.on(ref, Qt::Key_F8, [this] { btbalanca(); });
    k.on(ref, Qt::Key_F9, [this] { btpre(); });
    k.on(ref, Qt::Key_F10, passo(&terminal::ItemEntry::alternaConsultaPreco));
    k.on(ref, Qt::Key_F11, [this] { btutil(); });
    k.on(ref, Qt::Key_F12, [this] { btbuscafunc(); });
    k.on(
        ref, Qt::Key_L, [this] { btlimpar(); }, Qt::ControlModifier);
    // Every typed character in the item field goes through textoNoItem, which returns true on
    // every path.
    k.onText(ref, [this](const QString& texto) { return textoNoItem(texto); });

    // The serial number: Enter goes on to the quantity.
    k.onEnter(m_edt_serie, [this] { executa([this] { return m_entrada->enterNoCampo(Foco::Serie); }); });

    // The other entry fields, and the footer fields that share their keys.
    const std::pair<QLineEdit*, Foco> campos[] = {
        {m_edtdescricao, Foco::Descricao}, {m_edtqtde, Foco::Qtde},         {m_edtvalor, Foco::Valor},
        {m_edtdescontop, Foco::Descontop}, {m_edtsubtotal, Foco::Subtotal}, {m_edtpgto, Foco::Pgto},
        {m_edtnomecliente, Foco::Mantem},  {m_edtvlcr, Foco::Mantem},
    };
    // Each field in the table gets the same key set; only the Enter step and the text filter
    // depend on its Foco.
    for (const auto& [w, foco] : campos) {
        // Copied into a plain variable because a structured binding cannot be captured by a lambda
        // under C++17.
        const Foco f = foco;
        k.onEnter(w, [this, f] { executa([this, f] { return m_entrada->enterNoCampo(f); }); });
        k.on(w, Qt::Key_Escape, [this] { focaGrade(); });
        k.on(w, Qt::Key_PageDown, [this] { btconvenio(); });
        k.on(w, Qt::Key_Up, [this] { proximoCampo(false); });
        k.on(w, Qt::Key_Down, [this] { proximoCampo(true); });
        k.on(w, Qt::Key_F2, cliente);
        k.on(w, Qt::Key_F3, [this] { balancaPeloCampo(); });
        k.on(w, Qt::Key_F5, [this] { btvista(); });
        k.on(w, Qt::Key_F6, [this] { dados(); });
        k.on(w, Qt::Key_F7, nada);
        k.on(w, Qt::Key_F8, [this] { btorcamento(); });
        k.on(w, Qt::Key_F9, [this] { btpre(); });
        k.on(w, Qt::Key_F10, nada);
        k.on(w, Qt::Key_F11, [this] { btutil(); });
        k.on(w, Qt::Key_F12, nada);
        // The description gets the quote-stripping uppercase filter, numeric fields get
        // textoNumerico, and Foco::Mantem fields (customer name, vlcr) get no text handler.
        if (f == Foco::Descricao)
            k.onText(w, [this](const QString& texto) { return textoNaDescricao(texto); });
        else if (f != Foco::Mantem)
            k.onText(w, [this, f](const QString& texto) { return textoNumerico(f, texto); });
    }

    // The grid.
    QWidget* grade = m_dbgridprod;
    // Escape and Insert on the grid both start a new product through novoprod.
    k.on(grade, Qt::Key_Escape, [this] { executa([this] { return m_entrada->novoprod(); }); });
    k.on(grade, Qt::Key_Insert, [this] { executa([this] { return m_entrada->novoprod(); }); });
    k.on(grade, Qt::Key_Delete, [this] { apagaLinhaDaGrade(); });
    k.onEnter(grade, [this] { enterNaGrade(); });
    k.on(grade, Qt::Key_F2, cliente);
    k.on(grade, Qt::Key_F5, [this] { btvista(); });
    k.on(grade, Qt::Key_F6, [this] { dados(); });
    k.on(grade, Qt::Key_F8, [this] { btorcamento(); });
    k.on(grade, Qt::Key_F9, [this] { btpre(); });
    k.on(grade, Qt::Key_F10, nada);
    k.on(grade, Qt::Key_F11, [this] { btutil(); });
    k.on(grade, Qt::Key_F12, [this] { btbuscavenda(); });

    k.install();
}

// Ignores all text until m_entrou is set. For example, '+' in quick mode runs buscaRapida and is
// not inserted, and '*' accepted by teclaPrefixo only reveals the fields; any other character is
// inserted in upper case if filtraTeclaItem yields one.
bool Tfrmprinc::textoNoItem(const QString& texto) {
    if (!m_entrou) return true;
    for (const QChar c : texto) {
        if (c == u'+' && m_entrada->modoRapido()) {
            executa([this] { return m_entrada->buscaRapida(); });
            continue;
        }
        // A prefix character that teclaPrefixo refuses falls through to the normal filter below.
        if (c == u'*' || c == u'-' || c == u'=' || c == u'/') {
            if (m_entrada->teclaPrefixo(c)) {
                mostraCampos();
                continue;
            }
        }
        if (const auto t = terminal::ItemEntry::filtraTeclaItem(c)) m_edtref->insert(QString(t->toUpper()));
    }
    return true;
}

// Each character is inserted only when teclaNumerica yields one, the field for this Foco exists
// and it is not read-only; rejected characters are dropped silently.
bool Tfrmprinc::textoNumerico(Foco foco, const QString& texto) {
    QLineEdit* w = campo(foco);
    for (const QChar c : texto) {
        const auto t = m_entrada->teclaNumerica(foco, c);
        if (t && w && !w->isReadOnly()) w->insert(QString(*t));
    }
    return true;
}

// While the description is read-only every character is discarded; otherwise quotes are removed
// and letters are uppercased.
bool Tfrmprinc::textoNaDescricao(const QString& texto) {
    if (m_edtdescricao->isReadOnly()) return true;
    for (const QChar c : texto)
        if (c != u'"' && c != u'\'') m_edtdescricao->insert(QString(c.toUpper()));
    return true;
}

void Tfrmprinc::proximoCampo(bool proximo) {
    // Moves along the window's Qt tab order; true goes forward, false goes back.
    focusNextPrevChild(proximo);
}

// F3 in an entry field does nothing before entry starts or while busy, and opens the scale only
// when Balanca_Checkout_modelo is above zero; otherwise it shows a refusal.
void Tfrmprinc::balancaPeloCampo() {
    if (!m_entrou || m_ocupado) return;
    if (m_ctx.path().integer(QStringLiteral("Balanca_Checkout_modelo")) > 0) {
        btbalanca();
        return;
    }
    m_ctx.dialogs().recusa(QStringLiteral("Nenhume modelo de balança de checkout selecionado !"));
}

void Tfrmprinc::enterNaGrade() {
    // Captures the current record by value before executa runs, so the step sees the row that was
    // selected when Enter was pressed.
    const qint64 registro = registroAtual();
    executa([this, registro] { return m_entrada->enterNaGrade(registro); });
}

void Tfrmprinc::apagaLinhaDaGrade() {
    const qint64 registro = registroAtual();
    // Record 0 means no current row, so nothing is deleted.
    if (registro == 0) return;
    executa([this, registro] { return m_entrada->apagaLinha(registro); });
}

} // namespace quelvo
