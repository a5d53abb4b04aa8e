// The simulator's own checks of what it receives, written apart from the terminal's fiscal code so that a
// fault there cannot pass here unseen: schema validation with libxml2, the key's check digit, the QR
// code's hash and the rules an authority applies to an NFC-e before it authorises it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <map>
#include <memory>

namespace quelvo::simulador {

// The official schemas of a folder, each read once.
class EsquemasSimulador {
public:
    explicit EsquemasSimulador(QString pasta);
    ~EsquemasSimulador();
    EsquemasSimulador(const EsquemasSimulador&) = delete;
    EsquemasSimulador& operator=(const EsquemasSimulador&) = delete;
    // Empty when `xml` is valid against the root schema `raiz` (a file name in the folder or in one of
    // its package folders); otherwise the first fault.
    QString valida(const QByteArray& xml, const QString& raiz);

private:
    QString m_pasta;
    std::map<QString, void*> m_esquemas;
};

// Check digit of the first 43 characters of an access key: modulus 11 over the characters' values minus
// 48 (digits and, since the alphanumeric CNPJ, capital letters), weights 2 to 9 from the right.
int dvchave(QStringView chave43);
// Check digits of a CNPJ, numeric or alphanumeric (values minus 48), and of a CPF.
bool cnpjvalido(QStringView cnpj);
bool cpfvalido(QStringView cpf);

// What the authority needs to judge a document besides the document itself.
struct ContextoRegras {
    QString csc;
    QString cnpjCertificado; // the holder's CNPJ of the client certificate
    QDateTime agora;         // the moment of reception
    int tpAmb = 2;           // the environment served
};

struct Recusa {
    int cStat = 0; // 0: no rule broken
    QByteArray xMotivo;
};

// The rules, in the order an authority applies them, over the signed NFe (its bytes as received).
Recusa conferenfce(const QByteArray& nfe, const ContextoRegras& ctx);
// The reason an authority gives for a status.
QByteArray motivosefaz(int cStat);

} // namespace quelvo::simulador
