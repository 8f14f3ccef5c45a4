#ifndef STARTMESSAGES_H
#define STARTMESSAGES_H

#include <QString>
#include <QtGlobal>

// Holds Qt's messages back while it lives, which is while the application object connects to the
// window system. Where it cannot (no display named, or none that answers), Qt would print why in
// its own words, then abort with a core dump and the advice to reinstall the program, which sends
// a user the wrong way: the program says instead in one line that it cannot open the display and
// ends with status 1. Once connected, the messages held back are passed on as they came.
class StartMessages
{
public:
    StartMessages();
    ~StartMessages();
    StartMessages(const StartMessages &) = delete;
    StartMessages &operator=(const StartMessages &) = delete;

private:
    // The line for a display that cannot be opened, as the environment names it.
    static QString cannotOpenDisplay();
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler previous;
};

#endif
