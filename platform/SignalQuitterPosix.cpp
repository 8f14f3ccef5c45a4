#include "platform/SignalQuitter.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// SIGHUP comes as the terminal the program was started from closes, or the session ends.
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// nohup starts a program with hangups ignored, so that it outlives its terminal: they stay so.
bool isLeftIgnored(int signal)
{
    if (signal != SIGHUP)
        return false;
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}
} // namespace

int SignalQuitter::iSignalWrite = -1;

SignalQuitter::SignalQuitter(QObject *parent)
    : QObject(parent)
    , iSignalRead(-1)
    , pNotifier(nullptr)
{
    int ends[2];
    // Non-blocking: a burst of signals that fills the socket must not block the handler, and
    // draining it must stop once it is empty.
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends);
    iSignalWrite = ends[0];
    iSignalRead = ends[1];

    struct sigaction action = {};
    action.sa_handler = &SignalQuitter::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        if (!isLeftIgnored(signal))
            sigaction(signal, &action, nullptr);
    }
}

// Back to the default actions before the socket goes, so that no handler writes to a closed end.
SignalQuitter::~SignalQuitter()
{
    for (int signal : kSignals) {
        if (!isLeftIgnored(signal))
            std::signal(signal, SIG_DFL);
    }
    delete pNotifier;
    close(iSignalRead);
    close(iSignalWrite);
    iSignalWrite = -1;
}

void SignalQuitter::listen()
{
    pNotifier = new QSocketNotifier(iSignalRead, QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, &SignalQuitter::slotSignal);
}

bool SignalQuitter::hasSignalled() const
{
    pollfd signalled = {iSignalRead, POLLIN, 0};
    return poll(&signalled, 1, 0) > 0;
}

void SignalQuitter::endAtOnce(const std::function<void()> &ending)
{
    delete pNotifier;
    pNotifier = nullptr;
    std::thread([signalRead = iSignalRead, ending] {
        pollfd signalled = {signalRead, POLLIN, 0};
        while (poll(&signalled, 1, -1) < 0 && errno == EINTR) {
        }
        ending();
    }).detach();
}

// Only async-signal-safe calls, and errno as the interrupted code left it.
void SignalQuitter::handleSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    const ssize_t written = write(iSignalWrite, &byte, 1);
    Q_UNUSED(written) // a full socket already holds bytes that wake the event loop
    errno = savedErrno;
}

void SignalQuitter::slotSignal()
{
    char bytes[16];
    while (read(iSignalRead, bytes, sizeof bytes) > 0) {
    }
    emit signalled();
}
