/*
 * Builds the package, installs it and purges it through external commands, and compares the file
 * system before and after. build() has to come first: it sets the package file and the path list
 * that install() walks to record what each existing folder held. install() also sets a mark that
 * purge() clears, and the destructor purges while that mark stands. leftovers() sets the record
 * against the disk as it is at the time of the call. A command that fails leaves its output in the
 * error text.
 */
#include "harness/DebianPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {
// A Release build from nothing on a loaded two-core machine; only catches one that hangs.
const int kBuildTimeoutMs = 1800000;
const int kDpkgTimeoutMs = 300000;
const QString kPackageName = QStringLiteral("tellorin");

QStringList entriesOf(const QString &folder)
{
    // Hidden and System make dot files and links without a target count as entries too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}
} // namespace

DebianPackage::~DebianPackage()
{
    if (installed)
        purge();
}

bool DebianPackage::build()
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TELLORIN_PACKAGE_BUILD_DIR"), buildDirectory());
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(TELLORIN_SOURCE_DIR "/tools/package-deb.sh"), QStringList());
    const bool done = script.waitForFinished(kBuildTimeoutMs) && script.exitStatus() == QProcess::NormalExit
                      && script.exitCode() == 0;
    const QByteArray output = script.readAllStandardOutput();
    const QByteArray log = script.readAllStandardError();
    // The script names the package on its last line.
    deb = QString::fromLocal8Bit(output.trimmed().split('\n').last());
    // With no output at all, split() still gives one empty element, so deb is empty and isFile()
    // turns it down here.
    if (!done || !QFileInfo(deb).isFile()) {
        error = QStringLiteral("tools/package-deb.sh failed:\n%1").arg(QString::fromLocal8Bit(output + log));
        return false;
    }

    QByteArray listing;
    if (!run(QStringLiteral("dpkg-deb"), {"--contents", deb}, kDpkgTimeoutMs, &listing))
        return false;
    paths.clear();
    for (const QByteArray &line : listing.split('\n')) {
        // "drwxr-xr-x root/root 0 2026-12-16 18:04 ./usr/bin/": the path is the sixth field,
        // followed by " -> target" for a link.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Shorter lines, such as the empty one after the last newline, name no path. mid(1) drops
        // the leading dot: "./usr/bin/" becomes "/usr/bin/".
        if (fields.size() >= 6)
            paths.append(QString::fromLocal8Bit(fields.at(5)).mid(1));
    }
    return true;
}

bool DebianPackage::install()
{
    if (isInstalled()) {
        error = QStringLiteral("a tellorin package is installed on this machine already");
        return false;
    }
    // The record has to be taken before dpkg runs: afterwards the package's own folders and files
    // would count as having been there.
    entriesBefore.clear();
    foldersAbsent.clear();
    for (const QString &path : paths) {
        if (!path.endsWith(QLatin1Char('/')))
            continue;
        if (QFileInfo::exists(path))
            entriesBefore.insert(path, entriesOf(path));
        else
            foldersAbsent.append(path);
    }
    // Set before dpkg runs, so that the destructor also purges after an install that failed
    // halfway.
    installed = true;
    return run(QStringLiteral("dpkg"), {"--install", deb}, kDpkgTimeoutMs);
}

bool DebianPackage::purge()
{
    // Cleared first, so that the destructor does not purge again even if this attempt fails.
    installed = false;
    return run(QStringLiteral("dpkg"), {"--purge", kPackageName}, kDpkgTimeoutMs) && !isInstalled();
}

QString DebianPackage::path() const { return deb; }
QString DebianPackage::buildDirectory() { return QStringLiteral(TELLORIN_PACKAGE_BUILD_DIR); }
QStringList DebianPackage::contents() const { return paths; }
QString DebianPackage::errorString() const { return error; }

QStringList DebianPackage::leftovers() const
{
    // A set, because a new folder inside an old one is found twice: "/usr/share/doc/tellorin/" as
    // a folder that was absent, and "tellorin" as a new entry of "/usr/share/doc/". The slash
    // added to folders below makes both the same string.
    QSet<QString> left;
    for (const QString &folder : foldersAbsent) {
        if (QFileInfo::exists(folder))
            left.insert(folder);
    }
    for (auto folder = entriesBefore.cbegin(); folder != entriesBefore.cend(); ++folder) {
        for (const QString &entry : entriesOf(folder.key())) {
            if (folder.value().contains(entry))
                continue;
            const QString path = folder.key() + entry;
            left.insert(QFileInfo(path).isDir() ? path + QLatin1Char('/') : path);
        }
    }
    QStringList sorted = left.values();
    sorted.sort();
    return sorted;
}

bool DebianPackage::run(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    const QByteArray out = process.readAllStandardOutput();
    if (output)
        *output = out;
    if (!done)
        error = QStringLiteral("%1 %2 failed:\n%3%4")
                    .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(out),
                         QString::fromLocal8Bit(process.readAllStandardError()));
    return done;
}

bool DebianPackage::isInstalled()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {"--show", "--showformat=${db:Status-Abbrev}", kPackageName});
    query.waitForFinished(kDpkgTimeoutMs);
    // "un " or no answer at all: never installed or purged; anything else leaves files behind.
    const QByteArray status = query.readAllStandardOutput();
    // "rc ", a package removed with its configuration kept, counts as installed, so purge()
    // succeeds only once that is gone too.
    return query.exitCode() == 0 && !status.startsWith("un") && !status.isEmpty();
}
