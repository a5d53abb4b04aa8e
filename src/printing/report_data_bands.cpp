// Laying a banded report out on pages.
#include "printing/report_data_bands.h"

namespace quelvo::printing {

Banda& Banda::texto(double x, double y, double largura, double altura_, const QString& texto, Estilo estilo,
                    Qt::Alignment alinhamento) {
    elementos.append({Elemento::Texto, QRectF(x, y, largura, altura_), texto, {}, estilo, alinhamento});
    return *this;
}

Banda& Banda::campo(double x, double y, double largura, double altura_, const QString& rotulo,
                    const QString& valor, Estilo estilo) {
    elementos.append({Elemento::Texto, QRectF(x, y, largura, altura_), valor, rotulo, estilo,
                      Qt::AlignLeft | Qt::AlignVCenter});
    return *this;
}

Banda& Banda::linha(double x1, double y, double x2) {
    elementos.append({Elemento::Linha, QRectF(x1, y, x2 - x1, 0), {}, {}, {}, {}});
    return *this;
}

Banda& Banda::caixa(double x, double y, double largura, double altura_) {
    elementos.append({Elemento::Caixa, QRectF(x, y, largura, altura_), {}, {}, {}, {}});
    return *this;
}

Banda& Banda::imagem(double x, double y, double largura, double altura_, const QString& arquivo) {
    elementos.append({Elemento::Imagem, QRectF(x, y, largura, altura_), arquivo, {}, {}, {}});
    return *this;
}

Banda& Banda::barras(double x, double y, double largura, double altura_, const QString& modulos) {
    elementos.append({Elemento::Barras, QRectF(x, y, largura, altura_), modulos, {}, {}, {}});
    return *this;
}

Banda& Banda::numeroPagina(double x, double y, double largura, double altura_, const QString& rotulo,
                           Estilo estilo) {
    elementos.append({Elemento::NumeroPagina,
                      QRectF(x, y, largura, altura_),
                      {},
                      rotulo,
                      estilo,
                      Qt::AlignLeft | Qt::AlignVCenter});
    return *this;
}

QStringList Pagina::textos() const {
    QStringList t;
    for (const Elemento& e : elementos)
        if (e.tipo == Elemento::Texto) {
            if (!e.rotulo.isEmpty()) t << e.rotulo;
            t << e.texto;
        }
    return t;
}

namespace {

void coloca(Pagina& pagina, const Banda& banda, double y, int numero) {
    for (Elemento e : banda.elementos) {
        e.area.translate(0, y);
        if (e.tipo == Elemento::NumeroPagina) {
            e.tipo = Elemento::Texto;
            e.texto = QString::number(numero);
        }
        pagina.elementos.append(e);
    }
}

} // namespace

QList<Pagina> paginar(const Relatorio& r) {
    QList<Pagina> paginas;
    const double limite = AlturaUtil - r.rodapePagina.altura;
    double y = 0;
    double inicioDetalhe = 0;

    const auto abre = [&] {
        paginas.append(Pagina{});
        const int numero = int(paginas.size());
        y = 0;
        coloca(paginas.last(), r.cabecalhoPagina, y, numero);
        y += r.cabecalhoPagina.altura;
        if (numero == 1) {
            coloca(paginas.last(), r.tituloRelatorio, y, numero);
            y += r.tituloRelatorio.altura;
        }
        coloca(paginas.last(), r.titulosColunas, y, numero);
        y += r.titulosColunas.altura;
        inicioDetalhe = y;
    };
    const auto fecha = [&] {
        coloca(paginas.last(), r.rodapePagina, AlturaUtil - r.rodapePagina.altura, int(paginas.size()));
    };
    const auto poe = [&](const Banda& banda) {
        if (y + banda.altura > limite && y > inicioDetalhe) {
            fecha();
            abre();
        }
        coloca(paginas.last(), banda, y, int(paginas.size()));
        y += banda.altura;
    };

    abre();
    for (const Banda& b : r.detalhes)
        poe(b);
    poe(r.resumo);
    fecha();
    return paginas;
}

} // namespace quelvo::printing
