/*
 * Looks through /proc for the process running a given executable, and takes the window from the
 * environment that process was started with. Nothing is cached, so a caller polls by calling
 * find() again.
 */
#include "harness/HackProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString environmentValue(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &entry : file.readAll().split('\0')) {
        // The '=' is part of the match, so a longer variable name that begins with this one is
        // passed over.
        if (entry.startsWith(name + '='))
            return QString::fromLocal8Bit(entry.mid(name.size() + 1));
    }
    return QString();
}

} // namespace

HackProcess HackProcess::find(const QString &program)
{
    const QString target = QFileInfo(program).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == target)
            return HackProcess{pid, environmentValue(pid, "XSCREENSAVER_WINDOW")};
    }
    return HackProcess();
}

bool HackProcess::hasWindow() const
{
    return pid != 0 && !windowText.isEmpty();
}

quintptr HackProcess::window(bool *ok) const
{
    static const QRegularExpression hex(QStringLiteral("^0x[0-9A-Fa-f]+$"));
    *ok = false;
    // mid(2) drops the "0x", so "0x1a" is read as "1a", 26. Digits too many for 64 bits pass the
    // pattern, but toULongLong() then sets *ok to false.
    const quintptr id = hex.match(windowText).hasMatch() ? windowText.mid(2).toULongLong(ok, 16) : 0;
    return *ok ? id : 0;
}
