// The TEF's screen for tests: answers menus, fields, waits and retries from a script and keeps what it
// was shown.
#pragma once

#include "payments/cliente_tef.h"

#include <deque>

namespace quelvo::test {

class TelaRoteirizada : public payments::EventosTef {
public:
    std::deque<int> menus;                      // chosen options
    std::deque<std::optional<QString>> campos;  // typed values (nothing: Esc)
    std::deque<bool> repeticoes;                // Enter (true) or Esc after a rejection
    bool cancelaNaEspera = false;               // Esc while the TEF waits

    QStringList mostrado;  // messages and rejections
    QStringList pedidos;   // field titles asked of the screen
    QStringList qrcodes;

    bool esperando(const QString&) override { return cancelaNaEspera; }
    void mensagem(const QString& operador, const QString&, int) override { mostrado << operador; }
    int menu(const QString&, const QStringList&) override {
        if (menus.empty()) return -1;
        const int r = menus.front();
        menus.pop_front();
        return r;
    }
    std::optional<QString> campo(const payments::CampoTef& c) override {
        pedidos << c.titulo;
        if (campos.empty()) return std::nullopt;
        auto r = campos.front();
        campos.pop_front();
        return r;
    }
    void qrcode(const QString& dados) override {
        if (!dados.isEmpty()) qrcodes << dados;
    }
    void log(const QString&) override {}
    bool repete(const QString& motivo) override {
        mostrado << motivo;
        if (repeticoes.empty()) return false;
        const bool r = repeticoes.front();
        repeticoes.pop_front();
        return r;
    }
    bool confirmapendente(const QString&) override { return false; }
};

} // namespace quelvo::test
