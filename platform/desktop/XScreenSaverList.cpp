#include "platform/desktop/XScreenSaverList.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The line doc/desktops.md gives for a hand-made entry: a GL hack named "Tellorin", run from PATH.
const char kEntry[] = "GL: \"Tellorin\" Tellorin --root \\n\\\n";
const char kProgram[] = "Tellorin";
// Where Debian's XScreenSaver keeps its defaults, the path its daemon names: a link to the list
// with the GL hacks or to the one without them, as the packages installed choose.
const QString kDefaults = QStringLiteral("/etc/X11/app-defaults/XScreenSaver");
const QString kDaemon = QStringLiteral("xscreensaver");
const char kNewFileHeader[] =
    "# XScreenSaver's list of hacks as its defaults give it, with Tellorin added by\n"
    "# Tellorin --xscreensaver-add. Every other setting keeps its default.\n";

// A resource's lines, from first to last: a line that ends in '\' goes on in the next.
struct Resource
{
    int first = -1;
    int last = -1;
};

// A setting's value within its line; line -1 if the file has no such setting.
struct Setting
{
    int line = -1;
    int start = 0;
    int end = 0;
};

QByteArrayList split(const QByteArray &contents)
{
    QByteArrayList lines;
    for (int start = 0; start < contents.size();) {
        const int newline = contents.indexOf('\n', start);
        const int end = newline < 0 ? contents.size() : newline + 1;
        lines << contents.mid(start, end - start);
        start = end;
    }
    return lines;
}

bool continues(const QByteArray &line)
{
    return line.trimmed().endsWith('\\');
}

// The daemon matches a user file's keys without regard to case; an app-defaults file writes
// them with the '*' that makes them apply to XScreenSaver's programs.
Resource programs(const QByteArrayList &lines)
{
    static const QRegularExpression key(QStringLiteral("^\\s*(XScreenSaver)?[*.]?programs\\s*:"),
                                        QRegularExpression::CaseInsensitiveOption);
    Resource list;
    for (int i = 0; i < lines.size() && list.first < 0; ++i) {
        if (key.match(QString::fromLatin1(lines.at(i))).hasMatch())
            list.first = i;
    }
    list.last = list.first;
    while (list.last >= 0 && list.last + 1 < lines.size() && continues(lines.at(list.last)))
        ++list.last;
    return list;
}

// The hack a line of the list names, without the "\n\" that ends it; the first line of the list
// may hold one after the resource's name.
QByteArray entryText(const QByteArrayList &lines, const Resource &list, int line)
{
    QByteArray text = lines.at(line);
    if (line == list.first)
        text = text.mid(text.indexOf(':') + 1);
    text = text.trimmed();
    if (text.endsWith('\\'))
        text.chop(1);
    text = text.trimmed();
    if (text.endsWith("\\n"))
        text.chop(2);
    return text.trimmed();
}

// An entry is "[-] [visual:] ["name"] command": '-' leaves the hack out of the rotation.
bool runsTellorin(const QByteArray &entry)
{
    static const QRegularExpression command(QStringLiteral("^-?\\s*(?:[\\w-]+:\\s*)?(?:\"[^\"]*\"\\s*)?(\\S+)"));
    const QRegularExpressionMatch match = command.match(QString::fromLatin1(entry));
    return match.hasMatch() && QFileInfo(match.captured(1)).fileName() == QLatin1String(kProgram);
}

int entriesBefore(const QByteArrayList &lines, const Resource &list, int line)
{
    int count = 0;
    for (int i = list.first; i < line; ++i)
        count += entryText(lines, list, i).isEmpty() ? 0 : 1;
    return count;
}

// The first line of the list that runs Tellorin, -1 if none does.
int tellorinLine(const QByteArrayList &lines, const Resource &list)
{
    for (int i = list.first; i >= 0 && i <= list.last; ++i) {
        if (runsTellorin(entryText(lines, list, i)))
            return i;
    }
    return -1;
}

Setting find(const QByteArrayList &lines, const QString &key)
{
    const QRegularExpression setting(QStringLiteral("^\\s*%1\\s*:\\s*(\\S*)").arg(key),
                                     QRegularExpression::CaseInsensitiveOption);
    Setting found;
    for (int i = 0; i < lines.size() && found.line < 0; ++i) {
        const QRegularExpressionMatch match = setting.match(QString::fromLatin1(lines.at(i)));
        if (match.hasMatch())
            found = {i, match.capturedStart(1), match.capturedEnd(1)};
    }
    return found;
}

QByteArray valueOf(const QByteArrayList &lines, const Setting &setting)
{
    return lines.at(setting.line).mid(setting.start, setting.end - setting.start);
}

void replaceValue(QByteArrayList &lines, const Setting &setting, const QByteArray &value)
{
    lines[setting.line].replace(setting.start, setting.end - setting.start, value);
}

// Sets key to value where the file sets it; a file that does not gets a line before the list, the
// value at the 16th column as XScreenSaver's settings program writes it.
void setValue(QByteArrayList &lines, const QString &key, const QByteArray &value)
{
    const Setting setting = find(lines, key);
    if (setting.line < 0)
        lines.insert(programs(lines).first, key.toLatin1() + (key.size() < 7 ? ":\t\t" : ":\t") + value + '\n');
    else
        replaceValue(lines, setting, value);
}

// selected: names a hack by its place in the list, from 0: an entry added or removed above the
// hack moves that place by one, so that the same hack stays selected. Says so in report.
void moveSelection(QByteArrayList &lines, int from, int by, QString &report)
{
    const Setting setting = find(lines, QStringLiteral("selected"));
    if (setting.line < 0)
        return;
    bool isNumber = false;
    const int selected = valueOf(lines, setting).toInt(&isNumber);
    if (!isNumber || selected < from)
        return;
    const QByteArray moved = QByteArray::number(selected + by);
    replaceValue(lines, setting, moved);
    report += QStringLiteral(" selected: went from %1 to %2, the same hack as before.")
                  .arg(selected)
                  .arg(moved.constData());
}

// Puts the entry first in the list: its line, right below programs:. The line number it went to,
// or -1 if the list is all on one line, which a line of its own cannot continue.
int insertEntry(QByteArrayList &lines, QString &report)
{
    const Resource list = programs(lines);
    if (!continues(lines.at(list.first)))
        return -1;
    const int line = list.first + 1;
    lines.insert(line, kEntry);
    moveSelection(lines, entriesBefore(lines, list, line), 1, report);
    return line;
}

// Makes the entry on line the one hack the daemon runs; what it did, for the report.
QString selectEntry(QByteArrayList &lines, int line)
{
    const QByteArray index = QByteArray::number(entriesBefore(lines, programs(lines), line));
    setValue(lines, QStringLiteral("mode"), "one");
    setValue(lines, QStringLiteral("selected"), index);
    return QStringLiteral(" Tellorin is the one hack XScreenSaver runs (mode: one, selected: %1).")
        .arg(index.constData());
}

} // namespace

XScreenSaverList::XScreenSaverList(const QString &home)
    : file(QDir(home).filePath(QStringLiteral(".xscreensaver")))
{
}

QString XScreenSaverList::backupPath() const { return file + QStringLiteral(".tellorin.bak"); }
QString XScreenSaverList::report() const { return message; }

bool XScreenSaverList::add(bool select)
{
    if (!QFileInfo::exists(kDefaults) && QStandardPaths::findExecutable(kDaemon).isEmpty())
        return fail(QStringLiteral("XScreenSaver is not installed: there is no %1 and no %2 on PATH.")
                        .arg(kDefaults, kDaemon));
    const bool existed = QFileInfo::exists(file);
    QByteArray before;
    if (existed && !readFile(before))
        return false;
    QByteArrayList lines = split(before);
    // Without a list of its own the file leaves XScreenSaver's in force: it gets that one.
    const bool listAdded = programs(lines).first < 0;
    if (listAdded && !addDefaultList(lines))
        return false;

    QString changes;
    int line = tellorinLine(lines, programs(lines));
    const bool entryAdded = line < 0;
    if (entryAdded && (line = insertEntry(lines, changes)) < 0)
        return fail(QStringLiteral("the programs: list in %1 is on one line; add this line below programs: by "
                                   "hand, and end the line before it in \\: %2")
                        .arg(file, QString::fromLatin1(kEntry).trimmed()));
    if (select)
        changes += selectEntry(lines, line);
    const QByteArray after = lines.join();
    if (existed && after == before) {
        message = QStringLiteral("Tellorin is already in the programs: list in %1%2: nothing changed.")
                      .arg(file, select ? QStringLiteral(", the one hack XScreenSaver runs") : QString());
        return true;
    }
    if (!write(existed, before, after))
        return false;
    message = additionReport(existed, listAdded, entryAdded);
    message += changes;
    if (!select)
        message += QStringLiteral(" Pick \"Tellorin\" in xscreensaver-settings to see it.");
    return true;
}

QString XScreenSaverList::additionReport(bool existed, bool listAdded, bool entryAdded) const
{
    if (!existed)
        return QStringLiteral("Made %1 with XScreenSaver's list of hacks from %2, Tellorin first; every other "
                              "setting keeps its default.").arg(file, kDefaults);
    const QString kept = QStringLiteral("; the file as it was is in %1.").arg(backupPath());
    if (listAdded)
        return QStringLiteral("Added XScreenSaver's list of hacks from %1, Tellorin first, to %2").arg(kDefaults, file)
               + kept;
    if (entryAdded)
        return QStringLiteral("Added Tellorin first to the programs: list in %1").arg(file) + kept;
    return QStringLiteral("Tellorin was in the programs: list in %1 already").arg(file) + kept;
}

bool XScreenSaverList::remove()
{
    if (!QFileInfo::exists(file)) {
        message = QStringLiteral("There is no %1: nothing to remove.").arg(file);
        return true;
    }
    QByteArray before;
    if (!readFile(before))
        return false;
    QByteArrayList lines = split(before);
    const Resource list = programs(lines);
    QString changes;
    // Only lines that go on to the next: taking the last line of the list away would make the
    // one above it, which ends in '\', go on into whatever follows the list.
    for (int line = list.last - 1; line > list.first; --line) {
        if (!runsTellorin(entryText(lines, list, line)))
            continue;
        const int index = entriesBefore(lines, list, line);
        const Setting selected = find(lines, QStringLiteral("selected"));
        if (selected.line >= 0 && valueOf(lines, selected).toInt() == index)
            changes += QStringLiteral(" Tellorin was the selected hack: pick another one in xscreensaver-settings.");
        moveSelection(lines, index + 1, -1, changes);
        lines.removeAt(line);
    }
    const QByteArray after = lines.join();
    if (after == before) {
        message = QStringLiteral("Tellorin is not in the programs: list in %1: nothing changed.").arg(file);
        return true;
    }
    if (!write(true, before, after))
        return false;
    message = QStringLiteral("Removed Tellorin from the programs: list in %1; the file as it was is in %2.")
                  .arg(file, backupPath())
              + changes;
    return true;
}

bool XScreenSaverList::readFile(QByteArray &contents)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2.").arg(file, in.errorString()));
    contents = in.readAll();
    return true;
}

// Adds the programs: resource of XScreenSaver's defaults to the file's lines, as a user's file
// writes it: its lines as they are, but for the '*' before the name, which in an app-defaults file
// makes it apply to every program of the class. A file that is not there yet starts with it.
bool XScreenSaverList::addDefaultList(QByteArrayList &lines)
{
    QFile defaults(kDefaults);
    if (!defaults.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read XScreenSaver's defaults in %1: %2.")
                        .arg(kDefaults, defaults.errorString()));
    QByteArrayList list = split(defaults.readAll());
    const Resource resource = programs(list);
    if (resource.first < 0)
        return fail(QStringLiteral("XScreenSaver's defaults in %1 list no hacks.").arg(kDefaults));
    list = list.mid(resource.first, resource.last - resource.first + 1);
    list.first() = list.first().mid(list.first().indexOf("programs"));
    if (!list.last().endsWith('\n'))
        list.last() += '\n';
    if (lines.isEmpty())
        lines << kNewFileHeader;
    else if (!lines.last().endsWith('\n'))
        lines.last() += '\n';
    lines << "\n" << list;
    return true;
}

// The file as it was goes beside it before the change, and only once the file is known to be
// writable: a refusal leaves nothing behind.
bool XScreenSaverList::write(bool existed, const QByteArray &before, const QByteArray &after)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return cannotWrite(out);
    if (existed && !keepCopy(before))
        return false;
    if (out.write(after) != after.size() || !out.commit())
        return cannotWrite(out);
    return true;
}

// The copy is as private as the file.
bool XScreenSaverList::keepCopy(const QByteArray &before)
{
    QSaveFile copy(backupPath());
    if (copy.open(QIODevice::WriteOnly) && copy.setPermissions(QFile::permissions(file))
        && copy.write(before) == before.size() && copy.commit())
        return true;
    return cannotWrite(copy);
}

bool XScreenSaverList::cannotWrite(const QSaveFile &out)
{
    return fail(QStringLiteral("cannot write %1: %2.").arg(out.fileName(), out.errorString()));
}

bool XScreenSaverList::fail(const QString &why)
{
    message = QStringLiteral("Tellorin: %1 %2 is as it was.").arg(why, file);
    return false;
}
