/*
 * Runs a Windows host program under Wine and talks to it in lines of text over its standard input
 * and output. The constructor reads two opening lines; after that a command is written and its
 * answer read before the next, since only their order ties an answer to its command. Replies all
 * pass through readLine(), which also keeps the transcript.
 */
#include "harness/PreviewHost.h"

#include "harness/WinePrefix.h"

#include <QDeadlineTimer>

PreviewHost::PreviewHost(const WinePrefix &wine, const QString &saverProgram, const QSize &paneSize,
                         const QString &previewSwitch)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    wine.start(process, windowsProgram(QStringLiteral("preview-host.exe")),
               {WinePrefix::windowsPath(saverProgram), QString::number(paneSize.width()),
                QString::number(paneSize.height()), previewSwitch});
    // Expected are "pane <handle> <x> <y> <width> <height>" and then "saver <process>"; if either
    // does not fit, the fields stay zero and isRunning() is false.
    const QStringList paneLine = readLine().split(' ');
    const QStringList saverLine = readLine().split(' ');
    if (paneLine.size() == 6 && paneLine.at(0) == QLatin1String("pane")
        && saverLine.size() == 2 && saverLine.at(0) == QLatin1String("saver")) {
        paneId = paneLine.at(1).toULongLong();
        paneRect = QRect(paneLine.at(2).toInt(), paneLine.at(3).toInt(), paneLine.at(4).toInt(),
                     paneLine.at(5).toInt());
        saverProcess = saverLine.at(1).toLongLong();
    }
}

PreviewHost::~PreviewHost()
{
    process.write("quit\n");
    if (!process.waitForFinished(replyTimeoutMs))
        process.kill();
    process.waitForFinished();
}

HostWindow PreviewHost::saverChild()
{
    for (const HostWindow &child : children()) {
        if (child.process == saverProcess && child.visible)
            return child;
    }
    return HostWindow();
}

bool PreviewHost::send(const QByteArray &command, const QString &reply)
{
    process.write(command + '\n');
    return readLine() == reply;
}

int PreviewHost::waitForSaverExit(int timeoutMs)
{
    const QString line = readLine(timeoutMs);
    // "exit 3" gives 3; the empty line of a timeout gives -1.
    return line.startsWith(QLatin1String("exit ")) ? line.mid(5).toInt() : -1;
}

QString PreviewHost::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Data may arrive without a whole line, so the wait goes on in short slices until one is
    // complete or the time is up.
    while (!process.canReadLine() && !deadline.hasExpired())
        process.waitForReadyRead(50);
    const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
    transcript += line + '\n';
    return line;
}

QList<HostWindow> PreviewHost::windows(const QByteArray &command)
{
    process.write(command + '\n');
    QList<HostWindow> found;
    // An empty line ends the list too, as a readLine() that timed out may return one.
    for (QString line = readLine(); !line.isEmpty() && line != QLatin1String("end"); line = readLine()) {
        // "<kind> <handle> <process> <x> <y> <width> <height> <visible>"
        const QStringList fields = line.split(' ');
        HostWindow window;
        window.handle = fields.value(1).toULongLong();
        window.process = fields.value(2).toLongLong();
        window.geometry = QRect(fields.value(3).toInt(), fields.value(4).toInt(),
                                fields.value(5).toInt(), fields.value(6).toInt());
        window.visible = fields.value(7) == QLatin1String("1");
        found << window;
    }
    return found;
}
