// What the dialog windows share: the per-window key map, the alert fonts and the bare dialog frame.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QPushButton;
class QWidget;

class QTableView;

namespace quelvo {

// One window's keys in one table. Entries belong to a scope (the window, or a control with everything
// inside it); a key press is looked up from the control that has the focus outward to the window, so the
// most specific entry wins and everything not in the table behaves as the control's own.
class KeyMap : public QObject {
public:
    using Action = std::function<void()>;
    // Printable text with no key entry of its own; returns whether it was taken.
    using TextAction = std::function<bool(const QString& texto)>;

    explicit KeyMap(QWidget* window);

    KeyMap& on(QWidget* scope, int key, Action action, Qt::KeyboardModifiers mods = Qt::NoModifier);
    KeyMap& onEnter(QWidget* scope, const Action& action); // Return and the keypad's Enter
    KeyMap& consume(QWidget* scope, int key);              // swallowed: nothing happens
    KeyMap& onText(QWidget* scope, TextAction action);

    // Starts listening on the window and every control in it; call once the window is built.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* scope;
        int key;
        Qt::KeyboardModifiers mods;
        Action action;
    };
    struct TextEntry {
        QWidget* scope;
        TextAction action;
    };

    QWidget* m_window;
    std::vector<Entry> m_entries;
    std::vector<TextEntry> m_text;
};

// The big bold lines of the alerts: "Arial Black" 20 px, or the nearest sans-serif where it is missing.
QFont fonteAlerta();
// The memo of lists: "Courier New" 16 bold when the lines are columns, the plain dialog font otherwise.
QFont fonteLista(bool monoespacado);

// A dialog with a title and no border icons: it closes only through its own keys and buttons.
void molduraSemIcones(QDialog* dialog);

// A read-only grid of whole rows, one at a time, that Tab leaves and that shows no row numbers.
void gradeSomenteLeitura(QTableView* grade);

// A button of the key row: it shows which key does the same and never takes the focus from the fields.
QPushButton* botaoDeTecla(const QString& texto, QWidget* parent);

} // namespace quelvo
