#ifndef DEBIANPACKAGE_H
#define DEBIANPACKAGE_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The Debian package of this source tree as a user gets it: built by tools/package-deb.sh (a
// Release build kept in the test build's folder "package", so only changes are rebuilt) and
// installed on this machine with dpkg. Installing notes what every folder of the package held
// before, so that removal can be checked for what it leaves behind; the destructor purges a
// package still installed, so a test that fails midway leaves the machine as it found it.
// Tests that install it run one at a time (the CTest resource lock "tellorin_package").
//
//     DebianPackage package;
//     QVERIFY2(package.build() && package.install(), qPrintable(package.errorString()));
//     ... /usr/bin/Tellorin ...
//     QVERIFY2(package.purge(), qPrintable(package.errorString()));
//     QCOMPARE(package.leftovers(), QStringList());
class DebianPackage
{
public:
    DebianPackage() = default;
    ~DebianPackage();
    DebianPackage(const DebianPackage &) = delete;
    DebianPackage &operator=(const DebianPackage &) = delete;

    // Runs the packaging command; path() then names the package file.
    bool build();
    // Installs the built package with dpkg. Refuses when a tellorin package is installed
    // already: that installation is not a test's to replace or remove.
    bool install();
    // dpkg --purge, as an administrator removes the package with its configuration.
    bool purge();

    QString path() const;
    // The Release build the package is made from.
    static QString buildDirectory();
    // The package's paths as dpkg installs them ("/usr/bin/Tellorin"), folders ending in '/'.
    QStringList contents() const;
    // What the package's folders hold now that they did not hold before install(), folders
    // that did not exist then included ("/usr/share/doc/tellorin/").
    QStringList leftovers() const;
    QString errorString() const;

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs,
             QByteArray *output = nullptr);
    static bool isInstalled();

    QString deb;
    QStringList paths;
    bool installed = false;
    // The package's folders that existed before install(), with their entries, and the others.
    QHash<QString, QStringList> entriesBefore;
    QStringList foldersAbsent;
    QString error;
};

#endif
