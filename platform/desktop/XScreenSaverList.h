#ifndef XSCREENSAVERLIST_H
#define XSCREENSAVERLIST_H

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class QSaveFile;

// Tellorin's entry in the current user's list of XScreenSaver hacks: the programs: resource of
// ~/.xscreensaver, where XScreenSaver's daemon and settings program read it. add() puts the entry
// first in the list and remove() takes it out again; nothing else of the file changes but the
// selected: index, which names a hack by its place and so moves with the hacks below the entry.
// The file as it was before a change is kept beside it. A user without the file has XScreenSaver's
// defaults, its app-defaults file: add() makes the file from the list there, so that every hack
// stays listed, and leaves every other setting to those defaults.
//
//     XScreenSaverList list(QDir::homePath());
//     const bool done = list.add(false);
//     std::puts(qPrintable(list.report()));
class XScreenSaverList
{
public:
    // home: the folder that holds .xscreensaver.
    explicit XScreenSaverList(const QString &home);

    // Adds the entry unless the list has it; select also makes Tellorin the one hack the daemon
    // runs (mode: one). False if XScreenSaver is not installed or a file could not be read or
    // written, and then nothing has changed.
    bool add(bool select);
    // Removes the entries that run Tellorin, if any. False if the file could not be read or written.
    bool remove();
    // What add() or remove() did, or why it failed, for the user.
    QString report() const;

private:
    QString backupPath() const; // where the file as it was before a change is kept
    QString additionReport(bool existed, bool listAdded, bool entryAdded) const;
    bool readFile(QByteArray &contents);
    bool addDefaultList(QByteArrayList &lines);
    bool write(bool existed, const QByteArray &before, const QByteArray &after);
    bool keepCopy(const QByteArray &before);
    bool cannotWrite(const QSaveFile &out);
    bool fail(const QString &why);

    QString file;
    QString message;
};

#endif
