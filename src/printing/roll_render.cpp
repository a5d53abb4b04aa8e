// Reading ESC/POS back into lines, codes and marks.
#include "printing/roll_render.h"

#include <algorithm>

namespace quelvo::printing {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;

// ESC commands with one parameter byte; every other ESC command here has none.
bool umParametroEsc(char c) {
    return c != '2' && QByteArrayLiteral("!- 3EGJMRSUVadetr{c").contains(c);
}

class Leitor {
public:
    Leitor(QByteArrayView b, const PaginaDeCodigo& p) : m_b(b.toByteArray()), m_pagina(p) {}

    QList<LinhaBobina> le() {
        qsizetype i = 0;
        const qsizetype n = m_b.size();
        const auto byte = [this, n](qsizetype k) -> uchar { return k < n ? uchar(m_b.at(k)) : uchar(0); };
        while (i < n) {
            const char c = m_b.at(i);
            if (c == '\n') {
                fechaLinha(true);
                ++i;
            } else if (c == '\r') {
                ++i;
            } else if (c == 0x0C) { // form feed ends the page's last line
                fechaLinha(false);
                ++i;
            } else if (c == ESC) {
                if (i + 1 >= n) break;
                const char cmd = m_b.at(i + 1);
                const uchar p = byte(i + 2);
                switch (cmd) {
                case '@': m_negrito = false; m_alinhamento = 0; i += 2; break;
                case 'E':
                case 'G': m_negrito = (p & 1) != 0; i += 3; break;
                case '!': m_negrito = (p & 0x38) != 0; i += 3; break; // emphasized, double height or width
                case 'a': m_alinhamento = (p & 3) > 2 ? 0 : (p & 3); i += 3; break;
                case 'p': marca(LinhaBobina::Tipo::Gaveta); i += 5; break;
                case 'd': fechaLinha(false); for (uchar k = 0; k < p; ++k) vazia(); i += 3; break;
                case 'i':
                case 'm': marca(LinhaBobina::Tipo::Corte); i += 2; break;
                case '*': { // bit image: m nL nH and the columns
                    const int colunas = byte(i + 3) | (byte(i + 4) << 8);
                    const int porColuna = (p == 32 || p == 33) ? 3 : 1;
                    i += 5 + qsizetype(colunas) * porColuna;
                    break;
                }
                default: i += umParametroEsc(cmd) ? 3 : 2; break;
                }
            } else if (c == GS) {
                if (i + 1 >= n) break;
                const char cmd = m_b.at(i + 1);
                const uchar p = byte(i + 2);
                if (cmd == 'V') {
                    marca(LinhaBobina::Tipo::Corte);
                    i += (p == 65 || p == 66 || p == 97 || p == 98 || p == 103 || p == 104) ? 4 : 3;
                } else if (cmd == '!') {
                    m_negrito = p != 0;
                    i += 3;
                } else if (cmd == 'k') {
                    i = codigoDeBarras(i);
                } else if (cmd == '(' && byte(i + 2) == 'k') {
                    i = funcaoQr(i);
                } else if (cmd == 'v' && byte(i + 2) == '0') {
                    i = imagem(i);
                } else if (cmd == '(' ) { // other GS ( functions: pL pH and their bytes
                    i += 5 + (byte(i + 3) | (byte(i + 4) << 8));
                } else if (cmd == 'L' || cmd == 'W') {
                    i += 4;
                } else {
                    i += 3;
                }
            } else if (c == DLE) {
                // DLE DC4 1 m t: the real-time drawer pulse; the other real-time requests ask for status.
                if (byte(i + 1) == 0x14) {
                    if (byte(i + 2) == 1) marca(LinhaBobina::Tipo::Gaveta);
                    i += 5;
                } else {
                    i += 3;
                }
            } else if (uchar(c) < 0x20 || c == 0x7F) {
                ++i; // SI, DC2, SO...: condensed and expanded of old printers change the width only
            } else {
                if (m_texto.isEmpty()) m_alinhamentoLinha = m_alinhamento;
                if (m_negrito) m_linhaNegrito = true;
                m_texto.append(c);
                ++i;
            }
        }
        fechaLinha(false);
        return m_linhas;
    }

private:
    void fechaLinha(bool mesmoVazia) {
        if (m_texto.isEmpty() && !mesmoVazia) return;
        LinhaBobina l;
        l.texto = m_pagina.decodifica(m_texto);
        l.negrito = m_linhaNegrito;
        l.alinhamento = m_texto.isEmpty() ? m_alinhamento : m_alinhamentoLinha;
        m_linhas.append(l);
        m_texto.clear();
        m_linhaNegrito = false;
    }
    void vazia() { m_linhas.append(LinhaBobina{}); }
    void marca(LinhaBobina::Tipo t) {
        fechaLinha(false);
        LinhaBobina l;
        l.tipo = t;
        m_linhas.append(l);
    }
    void codigo(LinhaBobina::Tipo t, const QString& texto, int sistema) {
        fechaLinha(false);
        LinhaBobina l;
        l.tipo = t;
        l.texto = texto;
        l.sistema = sistema;
        l.alinhamento = m_alinhamento;
        m_linhas.append(l);
    }

    // GS k m d1..dk NUL (m 0..6) or GS k m n d1..dn (m 65..79).
    qsizetype codigoDeBarras(qsizetype i) {
        const qsizetype n = m_b.size();
        if (i + 2 >= n) return n;
        const int m = uchar(m_b.at(i + 2));
        if (m <= 6) {
            const qsizetype fim = m_b.indexOf('\0', i + 3);
            if (fim < 0) return n;
            codigo(LinhaBobina::Tipo::CodigoDeBarras, QString::fromLatin1(m_b.mid(i + 3, fim - i - 3)), m);
            return fim + 1;
        }
        if (i + 3 >= n) return n;
        const int k = uchar(m_b.at(i + 3));
        if (i + 4 + k > n) return n;
        codigo(LinhaBobina::Tipo::CodigoDeBarras, QString::fromLatin1(m_b.mid(i + 4, k)), m);
        return i + 4 + k;
    }

    // GS ( k pL pH cn fn ...: the QR code's data is stored (fn 80) and printed (fn 81).
    qsizetype funcaoQr(qsizetype i) {
        const qsizetype n = m_b.size();
        if (i + 4 >= n) return n;
        const qsizetype tamanho = uchar(m_b.at(i + 3)) | (qsizetype(uchar(m_b.at(i + 4))) << 8);
        if (i + 5 + tamanho > n) return n;
        const QByteArray corpo = m_b.mid(i + 5, tamanho);
        if (corpo.size() >= 2 && uchar(corpo.at(0)) == 49) {
            if (uchar(corpo.at(1)) == 80 && corpo.size() >= 3) m_qr = corpo.mid(3);
            if (uchar(corpo.at(1)) == 81)
                codigo(LinhaBobina::Tipo::QrCode, QString::fromUtf8(m_qr), 0);
        }
        return i + 5 + tamanho;
    }

    // GS v 0 m xL xH yL yH and the rows.
    qsizetype imagem(qsizetype i) {
        const qsizetype n = m_b.size();
        if (i + 8 > n) return n;
        const int bytesPorLinha = uchar(m_b.at(i + 4)) | (uchar(m_b.at(i + 5)) << 8);
        const int altura = uchar(m_b.at(i + 6)) | (uchar(m_b.at(i + 7)) << 8);
        const qsizetype tamanho = qsizetype(bytesPorLinha) * altura;
        if (i + 8 + tamanho > n) return n;
        fechaLinha(false);
        LinhaBobina l;
        l.tipo = LinhaBobina::Tipo::Imagem;
        l.largura = bytesPorLinha * 8;
        l.altura = altura;
        l.pontos = m_b.mid(i + 8, tamanho);
        l.alinhamento = m_alinhamento;
        m_linhas.append(l);
        return i + 8 + tamanho;
    }

    QByteArray m_b;
    const PaginaDeCodigo& m_pagina;
    QList<LinhaBobina> m_linhas;
    QByteArray m_texto;
    QByteArray m_qr;
    bool m_negrito = false;
    bool m_linhaNegrito = false;
    int m_alinhamento = 0;
    int m_alinhamentoLinha = 0;
};

} // namespace

QList<LinhaBobina> interpretaescpos(QByteArrayView bytes, const PaginaDeCodigo& pagina) {
    return Leitor(bytes, pagina).le();
}

QList<bool> barrasean13(const QString& digitos) {
    if ((digitos.size() != 12 && digitos.size() != 13) ||
        !std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    QList<int> d;
    for (QChar c : digitos)
        d << (c.unicode() - u'0');
    if (d.size() == 12) {
        int soma = 0;
        for (int i = 0; i < 12; ++i)
            soma += d.at(i) * (i % 2 ? 3 : 1);
        d << (10 - soma % 10) % 10;
    }
    // The left half's parity by the first digit (L = 0, G = 1), and the L, G and R codes of each digit.
    static constexpr const char* Paridade[10] = {"000000", "001011", "001101", "001110", "010011",
                                                 "011001", "011100", "010101", "010110", "011010"};
    static constexpr const char* L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                          "0110001", "0101111", "0111011", "0110111", "0001011"};
    QList<bool> barras;
    const auto poe = [&barras](const QString& bits) {
        for (QChar b : bits)
            barras << (b == u'1');
    };
    const auto inverte = [](const QString& s) {
        QString r;
        for (QChar c : s)
            r += c == u'1' ? u'0' : u'1';
        return r;
    };
    poe(QStringLiteral("101"));
    for (int i = 1; i <= 6; ++i) {
        const QString l = QString::fromLatin1(L[d.at(i)]);
        if (Paridade[d.at(0)][i - 1] == '0') {
            poe(l);
        } else {
            QString g = inverte(l);
            std::reverse(g.begin(), g.end());
            poe(g);
        }
    }
    poe(QStringLiteral("01010"));
    for (int i = 7; i <= 12; ++i)
        poe(inverte(QString::fromLatin1(L[d.at(i)])));
    poe(QStringLiteral("101"));
    return barras;
}

} // namespace quelvo::printing
