// The city search: the municipality table in a grid, found by typing the beginning of a name or a word of it.
#pragma once

#include "store/database.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvo {

class ModeloCidades;

struct LinhaCidade {
    QString id; // the municipality's 7-digit code
    qint64 codigo = 0;
    QString cidade;
    QString uf;
};

class Tfrmbuscacidades : public QDialog {
    Q_OBJECT

public:
    // cidadeExata: when not empty, the grid opens with only the cities of that name (a typed name that
    // several states share), compared as the city look-ups compare names.
    explicit Tfrmbuscacidades(store::Database& banco, const QString& cidadeExata = {},
                              QWidget* parent = nullptr);

    // The row chosen with Enter or a double click; nothing after Esc.
    std::optional<LinhaCidade> escolhida() const { return m_escolhida; }
    std::optional<QString> idEscolhido() const;

    // The grid's current row, chosen or not.
    std::optional<LinhaCidade> atual() const;
    QString procura() const { return m_procura; }
    // Whether a word search narrows the grid now.
    bool filtrado() const;

    QTableView* grade() const { return m_grade; }
    QLineEdit* campoProcura() const { return m_edtprocura; }

    // Esc, and any other way of closing without choosing.
    void reject() override;

private:
    void escolhe();
    void mudaProcura(const QString& texto);
    void posiciona(int linha);
    void mostraErro(const QString& erro);

    store::Database& m_banco;
    ModeloCidades* m_modelo;
    QTableView* m_grade;
    QLineEdit* m_edtprocura;
    QLabel* m_erro;
    QString m_procura;
    std::optional<LinhaCidade> m_escolhida;
};

} // namespace quelvo
