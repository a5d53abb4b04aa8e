// The period prompt: start and end dates, typed or marked on one month calendar.
#include "common/tfrmselecaodatas.h"

#include "common/text.h"
#include "common/tfrmcomum.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace quelvo {

namespace {
// The same day, month and year layout as the fields' input mask.
const QString formatoData = QStringLiteral("dd/MM/yyyy");
// The longest period the calendar marks.
constexpr qint64 maisLongo = 20000;
} // namespace

// The dialog opens with a one-day period on hoje, which also becomes the anchor for Shift
// extensions.
Tfrmselecaodatas::Tfrmselecaodatas(const QDate& hoje, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seleção de datas"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Seleção de datas"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);

    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // Digits only, with "_" shown in each place not yet typed.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaximumWidth(140);
        return e;
    };
    m_edtinicio = campo("edtinicio");
    m_edtfim = campo("edtfim");

    m_calendario = new QCalendarWidget(this);
    m_calendario->setObjectName(QStringLiteral("calendario"));
    // Month and day names in Portuguese and weeks from Sunday, whatever the machine's settings.
    m_calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendario->setFirstDayOfWeek(Qt::Sunday);
    m_calendario->setGridVisible(true);
    m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    m_ok = botaoDeTecla(QStringLiteral("ENTER - Ok"), this);
    m_voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data início"), m_edtinicio);
    campos->addRow(QStringLiteral("Data fim"), m_edtfim);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_voltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos);
    layout->addWidget(m_calendario, 1);
    layout->addLayout(botoes);

    // Set before the signals are connected, so this first selection does not run calendarioMudou.
    m_ancora = hoje;
    m_calendario->setSelectedDate(hoje);
    marca(hoje, hoje);
    copiaParaCampos();

    connect(m_calendario, &QCalendarWidget::selectionChanged, this, &Tfrmselecaodatas::calendarioMudou);
    // Turning the page needs a repaint, because pinta marks only the days around the page shown.
    connect(m_calendario, &QCalendarWidget::currentPageChanged, this, &Tfrmselecaodatas::pinta);
    connect(m_edtinicio, &QLineEdit::textEdited, this, &Tfrmselecaodatas::campoEditado);
    connect(m_edtfim, &QLineEdit::textEdited, this, &Tfrmselecaodatas::campoEditado);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmselecaodatas::ok);
    connect(m_voltar, &QPushButton::clicked, this, &Tfrmselecaodatas::reject);

    // Whether Shift was down when the calendar's day changes: the click or arrow that changes it
    // reaches the calendar's own view, not this window.
    if (auto* vista = m_calendario->findChild<QAbstractItemView*>()) {
        // Key presses go to the view and mouse clicks to its viewport, so both need the filter.
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
    }

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { ok(); }).on(this, Qt::Key_Escape, [this] { reject(); });
    keys->install();
    m_edtinicio->setFocus();
    m_edtinicio->setCursorPosition(0);
}

std::optional<Periodo> Tfrmselecaodatas::periodo() const {
    // Only ok sets m_definido, and reject clears it, so Esc or closing gives no period.
    if (!m_definido) return std::nullopt;
    return Periodo{m_inicio, m_fim};
}

bool Tfrmselecaodatas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        m_estende = static_cast<QInputEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return QDialog::eventFilter(watched, event);
}

void Tfrmselecaodatas::ok() {
    // The fields are rewritten from the last period marked, so a half-typed or unreadable field is
    // replaced by it.
    copiaParaCampos();
    m_definido = true;
    accept();
}

void Tfrmselecaodatas::reject() {
    m_edtinicio->clear();
    m_edtfim->clear();
    m_definido = false;
    QDialog::reject();
}

void Tfrmselecaodatas::marca(const QDate& ancora, const QDate& dia) {
    // Stretching past the limit keeps the day just chosen and moves the other end.
    QDate outro = ancora;
    // Example: anchor 01/01/2000 and Shift on 01/01/2060 is more than 20000 days apart; the anchor
    // is later, so the start moves to 20000 days before the chosen day.
    if (qAbs(ancora.daysTo(dia)) > maisLongo) outro = dia.addDays(ancora < dia ? -maisLongo : maisLongo);
    // The ends are ordered whichever side was chosen first, so a Shift click before the anchor
    // still gives start before end.
    m_inicio = qMin(outro, dia);
    m_fim = qMax(outro, dia);
    pinta();
}

void Tfrmselecaodatas::calendarioMudou() {
    const QDate dia = m_calendario->selectedDate();
    // Shift extends from the anchor; a plain change starts a new one-day period and becomes the
    // anchor.
    if (m_estende) {
        marca(m_ancora, dia);
    } else {
        m_ancora = dia;
        marca(dia, dia);
    }
    // Reset so a later change made without a fresh press is not taken as an extension.
    m_estende = false;
    copiaParaCampos();
}

void Tfrmselecaodatas::campoEditado() {
    const auto inicio = parseDate(m_edtinicio->text());
    const auto fim = parseDate(m_edtfim->text());
    // Nothing changes until both fields read as dates, so a half-typed date leaves the marked
    // period as it was.
    if (!inicio || !fim) return;
    // The typed start becomes the anchor, so a later Shift click extends from it.
    m_ancora = *inicio;
    // An end typed before the start is swapped by marca's qMin and qMax.
    marca(*inicio, *fim);
    // The calendar shows the typed end without writing the fields over what is being typed.
    const QSignalBlocker quieto(m_calendario);
    m_calendario->setSelectedDate(*fim);
    pinta();
}

void Tfrmselecaodatas::copiaParaCampos() {
    m_edtinicio->setText(m_inicio.toString(formatoData));
    m_edtfim->setText(m_fim.toString(formatoData));
}

void Tfrmselecaodatas::pinta() {
    // A null date clears every day's format at once, erasing the previous period's marks.
    m_calendario->setDateTextFormat(QDate(), QTextCharFormat());
    // Only the days that can be on the page shown: a period may run for decades.
    const QDate primeiro(m_calendario->yearShown(), m_calendario->monthShown(), 1);
    // The page's grid starts at most a week before the 1st and ends within two weeks after the
    // month's end: for March 2024, a 1990 to 2040 period is marked only from 23/02 to 15/04.
    const QDate de = qMax(m_inicio, primeiro.addDays(-7));
    const QDate ate = qMin(m_fim, primeiro.addMonths(1).addDays(14));
    QTextCharFormat marcado;
    // The highlight colour is lightened so the marked days stay readable next to the selected day.
    marcado.setBackground(palette().color(QPalette::Highlight).lighter(170));
    for (QDate d = de; d <= ate; d = d.addDays(1))
        m_calendario->setDateTextFormat(d, marcado);
}

} // namespace quelvo
