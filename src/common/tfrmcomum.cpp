// The per-window key map and the small look-and-feel pieces the dialog windows share.
#include "common/tfrmcomum.h"

#include <QHeaderView>
#include <QTableView>

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace quelvo {

// The window is the parent, so the map is deleted with it.
KeyMap::KeyMap(QWidget* window) : QObject(window), m_window(window) {}

KeyMap& KeyMap::on(QWidget* scope, int key, Action action, Qt::KeyboardModifiers mods) {
    m_entries.push_back(Entry{scope, key, mods, std::move(action)});
    return *this;
}

KeyMap& KeyMap::onEnter(QWidget* scope, const Action& action) {
    // Both keys are registered with no modifier, so Shift+Return does not match either entry.
    on(scope, Qt::Key_Return, action);
    return on(scope, Qt::Key_Enter, action);
}

KeyMap& KeyMap::consume(QWidget* scope, int key) {
    // The empty action still makes eventFilter return true, so the key never reaches the control.
    return on(scope, key, [] {});
}

KeyMap& KeyMap::onText(QWidget* scope, TextAction action) {
    m_text.push_back(TextEntry{scope, std::move(action)});
    return *this;
}

// Only the controls that exist now are watched; a control created later is never filtered.
void KeyMap::install() {
    m_window->installEventFilter(this);
    const auto controls = m_window->findChildren<QWidget*>();
    for (QWidget* w : controls)
        w->installEventFilter(this);
}

bool KeyMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter and digits carry their own modifier; they mean the same as the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Shift is allowed, so capitals and shifted punctuation still reach the text entries.
    const bool plainText = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // At each level, key entries are tried first, then text entries, before the walk moves to the
    // parent; it stops after the window.
    for (auto* w = static_cast<QWidget*>(watched); w; w = w == m_window ? nullptr : w->parentWidget()) {
        for (const Entry& e : m_entries) {
            // Modifiers must match exactly, so an entry made for Escape does not fire for
            // Ctrl+Escape.
            if (e.scope == w && e.key == key->key() && e.mods == mods) {
                // The action may close the window; copy it so the table can go with it.
                const Action action = e.action;
                action();
                return true;
            }
        }
        // Text with Ctrl, Alt or Meta, or with a control character such as Backspace's, skips the
        // text entries.
        if (!plainText || key->text().isEmpty() || !key->text().at(0).isPrint()) continue;
        for (const TextEntry& t : m_text) {
            if (t.scope == w) {
                const TextAction action = t.action;
                // A text action that returns false lets the search go on to outer scopes.
                if (action(key->text())) return true;
            }
        }
    }
    // Unmatched keys reach the control, which handles them normally.
    return false;
}

QFont fonteAlerta() {
    QFont f(QStringLiteral("Arial Black"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(20);
    f.setWeight(QFont::Black);
    return f;
}

QFont fonteLista(bool monoespacado) {
    if (!monoespacado) {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(10);
        return f;
    }
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(16);
    f.setBold(true);
    return f;
}

void molduraSemIcones(QDialog* dialog) {
    // These flags replace the dialog's defaults, leaving a title bar without close, minimise or
    // maximise buttons.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void gradeSomenteLeitura(QTableView* grade) {
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setTabKeyNavigation(false);
    grade->verticalHeader()->hide();
}

QPushButton* botaoDeTecla(const QString& texto, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setFocusPolicy(Qt::NoFocus);
    // Without focus or auto-default, Enter pressed in a field reaches the KeyMap instead of
    // clicking the button.
    b->setAutoDefault(false);
    b->setMinimumSize(120, 34);
    return b;
}

} // namespace quelvo
