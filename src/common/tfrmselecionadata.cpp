// The date prompt: a typed date kept in step with a month calendar.
#include "common/tfrmselecionadata.h"

#include "common/dialogs.h"
#include "common/text.h"
#include "common/tfrmcomum.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quelvo {

namespace {
// The one date format for the field and the calendar; it fills the "99/99/9999" mask exactly, two
// digits of day, two of month, four of year.
const QString formatoData = QStringLiteral("dd/MM/yyyy");
}

Tfrmselecionadata::Tfrmselecionadata(const QString& rodape, const QDate& data, const QDate& hoje,
                                     QWidget* parent)
    : QDialog(parent), m_hoje(hoje) {
    setWindowTitle(QStringLiteral("Seleção de data"));
    molduraSemIcones(this);

    m_campo = new QLineEdit(this);
    m_campo->setObjectName(QStringLiteral("edtdata"));
    // Digits only, with '_' for an empty place, so a partly typed date is not a complete date and
    // parseDate gives nothing for it.
    m_campo->setInputMask(QStringLiteral("99/99/9999;_"));
    QFont grande = m_campo->font();
    grande.setPointSize(16);
    grande.setBold(true);
    m_campo->setFont(grande);
    m_campo->setAlignment(Qt::AlignCenter);
    m_campo->setMaximumWidth(200);

    m_calendario = new QCalendarWidget(this);
    m_calendario->setObjectName(QStringLiteral("calendario"));
    // Month and day names in Portuguese and weeks from Sunday, whatever the machine's settings.
    m_calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendario->setFirstDayOfWeek(Qt::Sunday);
    m_calendario->setGridVisible(true);
    m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    m_rodape = new QLabel(rodape, this);
    m_rodape->setObjectName(QStringLiteral("rodape"));
    m_rodape->setAlignment(Qt::AlignCenter);
    m_rodape->setWordWrap(true);
    QFont negrito = m_rodape->font();
    negrito.setBold(true);
    m_rodape->setFont(negrito);

    m_ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    m_voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_voltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_campo, 0, Qt::AlignHCenter);
    layout->addWidget(m_calendario, 1);
    layout->addWidget(m_rodape);
    layout->addLayout(botoes);

    // An invalid data leaves the field empty; dataehvalida then rejects it and hoje is written
    // instead.
    m_campo->setText(data.isValid() ? data.toString(formatoData) : QString());
    if (!dataehvalida(m_campo->text())) m_campo->setText(m_hoje.toString(formatoData));
    // Called by hand because setText does not emit textEdited, and the calendar must open on the
    // field's date.
    campoEditado();

    // textEdited, not textChanged: the setText calls in calendarioMudou, ok and reject must not
    // loop back into the calendar.
    connect(m_campo, &QLineEdit::textEdited, this, &Tfrmselecionadata::campoEditado);
    connect(m_calendario, &QCalendarWidget::selectionChanged, this, &Tfrmselecionadata::calendarioMudou);
    // A double click; Enter in the calendar comes through the key map below.
    connect(m_calendario, &QCalendarWidget::activated, this, &Tfrmselecionadata::confirmaCalendario);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmselecionadata::ok);
    connect(m_voltar, &QPushButton::clicked, this, &Tfrmselecionadata::reject);

    // The calendar has its own Enter binding, so Enter there takes the highlighted day through
    // confirmaCalendario.
    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { ok(); })
        .onEnter(m_calendario, [this] { confirmaCalendario(); })
        .on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();

    m_campo->setFocus();
    // With the cursor at the first place, typing overwrites the mask from the day's first digit.
    m_campo->setCursorPosition(0);
}

// After reject the field holds the text reject wrote, so that is what is read here.
QDate Tfrmselecionadata::data() const {
    const auto d = parseDate(m_campo->text());
    return d ? *d : m_hoje;
}

void Tfrmselecionadata::ok() {
    // A half-typed or impossible date gives way to the calendar's day, which holds the last date
    // that parsed or was clicked. The dialog is therefore accepted with a date in the field.
    if (!dataehvalida(m_campo->text())) m_campo->setText(m_calendario->selectedDate().toString(formatoData));
    accept();
}

void Tfrmselecionadata::confirmaCalendario() {
    // Unlike ok, whatever is typed is overwritten by the calendar's day.
    m_campo->setText(m_calendario->selectedDate().toString(formatoData));
    accept();
}

void Tfrmselecionadata::reject() {
    // Written before closing so data() reports the cancellation rather than the last date shown.
    m_campo->setText(dataCancelada().toString(formatoData));
    QDialog::reject();
}

void Tfrmselecionadata::campoEditado() {
    const auto d = parseDate(m_campo->text());
    // Incomplete text leaves the calendar on its last valid date.
    if (!d) return;
    // The calendar follows a typed date without writing it back over what is being typed.
    const QSignalBlocker quieto(m_calendario);
    // The blocker lasts to the end of this function, so selectionChanged is swallowed only for
    // this call.
    m_calendario->setSelectedDate(*d);
}

void Tfrmselecionadata::calendarioMudou() {
    // A click or an arrow key rewrites the whole field in formatoData.
    m_campo->setText(m_calendario->selectedDate().toString(formatoData));
}

} // namespace quelvo
