#include "platform/SignalQuitter.h"

// Windows ends a screen saver through its windows, never by signal: nothing to hold or to take.

SignalQuitter::SignalQuitter(QObject *parent)
    : QObject(parent)
    , iSignalRead(-1)
    , pNotifier(nullptr)
{
}

SignalQuitter::~SignalQuitter() {}

void SignalQuitter::listen() {}

bool SignalQuitter::hasSignalled() const
{
    return false;
}

void SignalQuitter::endAtOnce(const std::function<void()> &) {}

void SignalQuitter::slotSignal() {}
