// The pin pad emulator.
#include "pinpad_emulator.h"

#include "pix/pinpad_abecs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quelvo::test {

namespace abecs = quelvo::pix::abecs;

// Raises the stop flag first so the reader thread leaves its loop within one 20 ms poll, and joins
// it before closing the descriptors, so the thread never reads from a closed master.
PinPadEmulator::~PinPadEmulator() {
    m_parar = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_master >= 0) ::close(m_master);
    if (m_slaveGuard >= 0) ::close(m_slaveGuard);
}

// Opens a pseudo-terminal pair, puts the slave side in raw mode so bytes pass without echo or line
// editing, makes the master non-blocking, and starts the reader thread; on failure it writes the
// reason through `why`, which must not be null.
bool PinPadEmulator::inicia(QString* why) {
    char nome[256] = {};
    int slave = -1;
    if (openpty(&m_master, &slave, nome, nullptr, nullptr) != 0) {
        *why = QStringLiteral("openpty falhou");
        return false;
    }
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    // Kept open so the pair lives while the program opens and closes its side.
    m_slaveGuard = slave;
    m_porta = QString::fromLocal8Bit(nome);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { roda(); });
    return true;
}

// The payload is the id, a 3-digit status, a 3-digit data length, then the data; for GIX with
// status 0 and data "240320" it is "GIX000006240320" before `empacota` frames it.
void PinPadEmulator::responde(const QByteArray& id, int status, const QByteArray& dados) {
    const QByteArray r = abecs::empacota(id + QByteArray::number(status).rightJustified(3, '0') +
                                         QByteArray::number(dados.size()).rightJustified(3, '0') + dados);
    [[maybe_unused]] const auto n = ::write(m_master, r.constData(), size_t(r.size()));
}

void PinPadEmulator::roda() {
    char b[4096];
    while (!m_parar) {
        pollfd p{m_master, POLLIN, 0};
        // The short timeout lets the loop notice `m_parar` even when the program sends nothing.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
        const auto n = ::read(m_master, b, sizeof b);
        // While silent, incoming bytes are read and dropped, so no ACK and no answer is ever sent.
        if (n > 0 && !silencioso) le(b, n);
    }
}

// Runs under `mutex` because it updates the recorded lists that tests read; the bytes it gets are
// appended to `m_buffer`, and the loop then handles every complete packet in it.
void PinPadEmulator::le(const char* b, qsizetype n) {
    std::lock_guard trava(mutex);
    m_buffer.append(b, n);
    for (;;) {
        const qsizetype ini = m_buffer.indexOf(abecs::SYN);
        // Bytes with no SYN anywhere in them can never start a packet, so they are all discarded.
        if (ini < 0) {
            m_buffer.clear();
            return;
        }
        m_buffer.remove(0, ini);
        const qsizetype fim = abecs::fimDoPacote(m_buffer);
        // An incomplete packet stays in the buffer until the next read completes it.
        if (fim < 0) return;
        bool ok = false;
        const QByteArray cmd = abecs::desempacota(m_buffer.left(fim), &ok);
        m_buffer.remove(0, fim);
        // Every framed packet is acknowledged or refused before its command is looked at.
        const char resposta = ok ? abecs::ACK : abecs::NAK;
        [[maybe_unused]] const auto w = ::write(m_master, &resposta, 1);
        // A command needs at least the 3-character id and the 3-digit length; the data is cut to
        // that declared length.
        if (!ok || cmd.size() < 6) continue;
        const QByteArray id = cmd.left(3);
        const QByteArray dados = cmd.mid(6, cmd.mid(3, 3).toInt());
        comandos << QString::fromLatin1(id);
        if (id == "OPN" || id == "CLO") {
            responde(id, 0);
        } else if (id == "GIX") {
            responde(id, 0,
                     QByteArray::number(tela.width()).rightJustified(3, '0') +
                         QByteArray::number(tela.height()).rightJustified(3, '0'));
        } else if (id == "DSP") {
            textos << QString::fromLatin1(dados);
            responde(id, 0);
        } else if (id == "MLI") {
            // Media load start: the name is the first 20 characters, trimmed, and the type is the
            // single digit after it; any earlier partial load is dropped.
            m_carregando = QString::fromLatin1(dados.left(20)).trimmed();
            tipos[m_carregando] = dados.mid(20, 1).toInt();
            m_carga.clear();
            responde(id, 0);
        } else if (id == "MLR") {
            // Media chunks arrive as hex text and are decoded before being appended.
            m_carga += QByteArray::fromHex(dados);
            responde(id, 0);
        } else if (id == "MLE") {
            // The file is stored under the name given by the most recent MLI.
            midias[m_carregando] = m_carga;
            responde(id, 0);
        } else if (id == "DMF") {
            const QString nome = QString::fromLatin1(dados.left(20)).trimmed();
            exibidas << nome;
            // Status 40 when no media of that name was loaded; the name is recorded as shown
            // either way.
            responde(id, midias.contains(nome) ? 0 : 40);
        } else {
            responde(id, 10); // unknown command
        }
    }
}

} // namespace quelvo::test
