// A pin pad on a pseudo-terminal pair, for the tests: the program opens `porta()` as its serial port;
// the emulator answers the ABECS commands open, graphic display size, text, media load, media display
// and close, and records every media file it receives. It can also stay silent. It answers from a thread
// of its own, since the program waits for the pin pad's answers without returning to its event loop.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace quelvo::test {

class PinPadEmulator : public QObject {
    Q_OBJECT
public:
    ~PinPadEmulator() override;
    bool inicia(QString* why);
    QString porta() const { return m_porta; }

    QSize tela{240, 320};
    std::atomic<bool> silencioso = false;

    // Read them once the program is done with the pin pad (under `mutex` while it may still talk).
    std::mutex mutex;
    QMap<QString, QByteArray> midias; // name -> bytes, every file received
    QMap<QString, int> tipos;         // name -> media type
    QStringList exibidas;             // media shown, in order
    QStringList textos;
    QStringList comandos; // command ids in order

private:
    void roda();
    void le(const char* b, qsizetype n);
    void responde(const QByteArray& id, int status, const QByteArray& dados = {});

    int m_master = -1;
    int m_slaveGuard = -1;
    QString m_porta;
    std::thread m_thread;
    std::atomic<bool> m_parar = false;
    QByteArray m_buffer;
    QString m_carregando;
    QByteArray m_carga;
};

} // namespace quelvo::test
