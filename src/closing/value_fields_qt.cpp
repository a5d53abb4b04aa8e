// The amount fields of the closing dialogs.
#include "closing/value_fields_qt.h"

#include "common/formats.h"

#include <QFont>
#include <QLineEdit>

namespace quelvo::closing {

QString textoCampoValor(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

QLineEdit* novoCampoValor(const char* nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(14);
    QFont f = e->font();
    f.setPointSize(14);
    f.setBold(true);
    e->setFont(f);
    return e;
}

bool textoDeValor(QLineEdit* campo, const QString& t) {
    if (t == u"." || t == u",") {
        campo->insert(QStringLiteral(","));
        return true;
    }
    return !(t.size() == 1 && t.at(0).isDigit());
}

} // namespace quelvo::closing
