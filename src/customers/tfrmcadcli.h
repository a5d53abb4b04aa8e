// The edit screen of a customer or supplier, with its contacts and pictures, and the way into it.
#pragma once

#include "app/context.h"
#include "customers/register.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace quelvo {

class KeyMap;

// Opens the edit screen for a new customer (codigo 0) or a stored one, once the operator holds right 200
// (or someone authorises it); the consumer (code 1) is never opened. The code saved, or nothing when the
// screen was not opened or nothing was saved.
std::optional<qint64> cadastracliente(TerminalContext& ctx, qint64 codigo, QWidget* parent = nullptr);

class Tfrmcadcli : public QDialog {
    Q_OBJECT

public:
    // codigo 0 adds a customer; another code edits that one (the caller has checked the rights).
    Tfrmcadcli(TerminalContext& ctx, qint64 codigo, QWidget* parent = nullptr);
    ~Tfrmcadcli() override;

    // Why the customer could not be loaded; empty when it was.
    const QString& erroCarga() const { return m_erroCarga; }
    bool novo() const { return m_novo; }
    // The code of the last successful save; nothing when none.
    std::optional<qint64> codigoSalvo() const { return m_salvo; }
    // Whether the stored notes could not be read (the notes box is then locked and saving leaves them).
    bool notasIlegiveis() const { return !m_ficha.observacoes.has_value(); }

    QLineEdit* campo(const char* nome) const;
    QCheckBox* caixa(const char* nome) const;
    QTabWidget* paginas() const { return m_paginas; }
    QTableView* gradeContatos() const { return m_gradeContatos; }
    QTableView* gradeImagens() const { return m_gradeImagens; }

    // "&Salvar".
    void salva();
    void done(int r) override;

private:
    void monta();
    void montaContatos(QWidget* pagina);
    void montaImagens(QWidget* pagina);
    void instalaTeclas();
    void mostraFicha();
    FichaCliente lerFicha() const;
    void deixaNovo(bool novo);

    // Field rules.
    void saiDoCampo(QWidget* campo);
    void procuraDocumento();
    void consultaCep();
    void procuraCidade();
    void escolheCidade(const QString& exata);
    void procuraServico();
    void procuraRepresentante();
    void naoConfigurada(const QString& consulta);
    void proximo(QWidget* de, int passo);

    // Contacts and pictures.
    void recarregaContatos();
    void editaContato(bool novo);
    void apagaContato();
    void recarregaImagens();
    void novaImagem();
    void verImagem();
    void exportaImagem();
    void apagaImagem();
    void editaDescricao();
    std::optional<int> linhaAtual(QTableView* grade) const;

    TerminalContext& m_ctx;
    FichaCliente m_ficha;
    bool m_novo = true;
    bool m_novocontato = false;
    bool m_validando = false;
    std::optional<qint64> m_salvo;
    QString m_erroCarga;

    QTabWidget* m_paginas = nullptr;
    QList<QWidget*> m_ordem; // the fields in the order Enter walks them
    QPlainTextEdit* m_obs = nullptr;
    QTableView* m_gradeContatos = nullptr;
    QStandardItemModel* m_contatos = nullptr;
    QTableView* m_gradeImagens = nullptr;
    QStandardItemModel* m_imagens = nullptr;
    QList<qint64> m_idsContatos;
    QList<qint64> m_idsImagens;
};

} // namespace quelvo
