#ifndef FILECONTENTS_H
#define FILECONTENTS_H

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// A file's bytes as they are now; empty where it cannot be read.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes or replaces the file with contents; false if not all of it was written.
inline bool writeFileContents(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// As writeFileContents, the file then dated modified, as a file a user left there long ago.
inline bool writeFileModifiedAt(const QString &path, const QByteArray &contents, const QDateTime &modified)
{
    QFile file(path);
    return writeFileContents(path, contents) && file.open(QIODevice::ReadWrite)
           && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Every entry of a folder, hidden ones and lock files included.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

#endif
