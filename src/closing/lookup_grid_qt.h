// The frame the closing screen's look-up lists share: a read-only grid over their model, a line for a
// store error, "ENTER - Ok" and a button to leave.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QStandardItemModel;
class QTableView;

namespace quelvo::closing {

struct GradeDeBusca {
    QTableView* grade = nullptr; // named "grade"
    QLabel* erro = nullptr;      // named "erro", hidden until `mostraErro`
};

// Lays the frame out in `janela` over `modelo`: `saida` is the leave button's caption ("ESC - ..."),
// `escolhe` runs on OK, Enter or a double click (Enter and Esc are bound by the caller's key map).
GradeDeBusca montaGradeDeBusca(QDialog* janela, QStandardItemModel* modelo, const QString& saida,
                               const std::function<void()>& escolhe);

// Shows why the list could not be read.
void mostraErro(const GradeDeBusca& g, const QString& erro);

} // namespace quelvo::closing
