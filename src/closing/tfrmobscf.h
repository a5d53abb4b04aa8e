// The complementary document: free lines of text that go with a sale or a quote.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
class QPlainTextEdit;

namespace quelvo::closing {

class Tfrmobscf : public QDialog {
    Q_OBJECT

public:
    // caption and titulo: the window's title and heading (the complementary document's own when empty);
    // texto: the lines the memo starts with.
    Tfrmobscf(const QString& caption, const QString& titulo, const QStringList& texto,
              QWidget* parent = nullptr);

    // "F2 - Ok": the memo's lines; "ESC - Cancelar": an empty list; nothing when closed any other way.
    std::optional<QStringList> linhas() const { return m_linhas; }

    QPlainTextEdit* memo() const { return m_memo; }
    QLabel* titulo() const { return m_titulo; }

private:
    void ok();
    void cancela();

    QLabel* m_titulo;
    QPlainTextEdit* m_memo;
    std::optional<QStringList> m_linhas;
};

// Opens the dialog; the lines to keep as the complementary document (empty after Esc), nothing when
// the window was closed without either key.
std::optional<QStringList> observacoes(const QString& caption, const QString& titulo,
                                       const QStringList& texto, QWidget* parent);

} // namespace quelvo::closing
