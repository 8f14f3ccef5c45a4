#include "harness/AnimatedScene.h"
#include "harness/DebianPackage.h"
#include "harness/SaverProcess.h"
#include "harness/XSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kToolTimeoutMs = 300000;
const int kWindowTimeoutMs = 60000; // an llvmpipe context starting on a loaded two-core machine
const int kExitTimeoutMs = 10000;
const QRect kHost(40, 30, 400, 250);
const QString kHackLink = QStringLiteral("/usr/libexec/xscreensaver/Tellorin");
const QString kDocuments = QStringLiteral("/usr/share/doc/tellorin/");
const QString kCopyright = kDocuments + QStringLiteral("copyright");

struct ToolResult
{
    int status = -1; // -1: did not start, crashed or timed out
    QByteArray output; // standard output and error together
};

ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    ToolResult result;
    if (tool.waitForFinished(kToolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit)
        result.status = tool.exitCode();
    result.output = tool.readAll();
    return result;
}

// Every file and link below root, as "/usr/bin/Tellorin" with root taken away.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(root.size()));
    files.sort();
    return files;
}

// One paragraph of a machine-readable copyright file: its fields, continuation lines joined.
using Paragraph = QHash<QString, QString>;

QList<Paragraph> readParagraphs(const QString &path)
{
    QList<Paragraph> paragraphs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return paragraphs;
    Paragraph paragraph;
    QString field;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!paragraph.isEmpty())
                paragraphs.append(paragraph);
            paragraph.clear();
        } else if (line.startsWith(QLatin1Char(' '))) {
            paragraph[field] += QLatin1Char('\n') + line.trimmed();
        } else {
            field = line.section(QLatin1Char(':'), 0, 0);
            paragraph.insert(field, line.section(QLatin1Char(':'), 1).trimmed());
        }
    }
    if (!paragraph.isEmpty())
        paragraphs.append(paragraph);
    return paragraphs;
}

// A "Files:" pattern: '*' stands for any text, '/' included, '?' for one character.
bool patternMatches(const QString &pattern, const QString &path)
{
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".*")).replace(QStringLiteral("\\?"), QStringLiteral("."));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(path).hasMatch();
}
} // namespace

// The Debian package that tools/package-deb.sh builds: what it holds, what lintian makes of it,
// the installed program as a hack, and a removal that leaves nothing behind.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void holdsTheInstalledTree();
    void keepsDocumentsInOneFolder();
    void carriesTheVersion();
    void commandsRun_data();
    void commandsRun();
    void lintianFindsNoErrors();
    void copyrightNamesEveryImage();
    void entriesAreValid_data();
    void entriesAreValid();
    void installedHackDraws_data();
    void installedHackDraws();
    void purgeLeavesNothing();

private:
    DebianPackage package;
};

void TestPackage::initTestCase()
{
    QVERIFY2(package.build(), qPrintable(package.errorString()));
    QCOMPARE(QFileInfo(package.path()).fileName(),
             QStringLiteral("tellorin_%1_amd64.deb").arg(QStringLiteral(TELLORIN_VERSION)));
    QVERIFY2(package.install(), qPrintable(package.errorString()));
}

// What `cmake --install --prefix /usr` of the same build puts in place, with the manual page
// compressed, and Debian's changelog and copyright file beside it.
void TestPackage::holdsTheInstalledTree()
{
    QTemporaryDir stage;
    QVERIFY(stage.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    const ToolResult installed = runTool(QStringLiteral("cmake"),
                                         {"--install", DebianPackage::buildDirectory(), "--prefix", "/usr"}, environment);
    QVERIFY2(installed.status == 0, installed.output.constData());

    QStringList expected;
    for (const QString &file : filesBelow(stage.path()))
        expected.append(file.startsWith(QLatin1String("/usr/share/man/")) ? file + QStringLiteral(".gz") : file);
    expected << kDocuments + QStringLiteral("changelog.gz") << kCopyright;
    expected.sort();
    QVERIFY(expected.contains(QStringLiteral("/usr/share/applications/screensavers/tellorin.desktop")));

    QStringList files;
    for (const QString &path : package.contents()) {
        if (!path.endsWith(QLatin1Char('/')))
            files.append(path.section(QStringLiteral(" -> "), 0, 0));
    }
    files.sort();
    QCOMPARE(files, expected);
}

// Debian's folder of the package's documents, named after the package, holds them all: the
// copyright file and changelog that Debian wants, the user guide and the images' credits.
void TestPackage::keepsDocumentsInOneFolder()
{
    QStringList documentFolders;
    for (const QString &path : package.contents()) {
        if (path.startsWith(QLatin1String("/usr/share/doc/")) && path.endsWith(QLatin1Char('/'))
            && path.count(QLatin1Char('/')) == 5)
            documentFolders.append(path);
    }
    QCOMPARE(documentFolders, QStringList{kDocuments});
    for (const char *name : {"copyright", "changelog.gz", "user-guide.html", "CREDITS.md"})
        QVERIFY2(QFileInfo(kDocuments + name).isFile(), qPrintable(kDocuments + name));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/doc/Tellorin")));
}

// The project's version, in the package's control fields as dpkg has it installed.
void TestPackage::carriesTheVersion()
{
    const ToolResult field = runTool(QStringLiteral("dpkg-deb"), {"--field", package.path(), "Version"});
    QCOMPARE(field.status, 0);
    QCOMPARE(field.output.trimmed(), QByteArray(TELLORIN_VERSION));
    const ToolResult installed = runTool(QStringLiteral("dpkg-query"), {"--show", "--showformat=${Version}", "tellorin"});
    QCOMPARE(installed.status, 0);
    QCOMPARE(installed.output, QByteArray(TELLORIN_VERSION));
}

void TestPackage::commandsRun_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("as Debian names commands") << "tellorin";
    QTest::newRow("as hosts and XScreenSaver's lines name it") << "Tellorin";
}

// Either name, found on PATH as a user types it, runs the installed program of this version, and
// has a manual page of that name, as Debian wants of every command.
void TestPackage::commandsRun()
{
    QFETCH(QString, command);

    const QString found = QStandardPaths::findExecutable(command);
    QCOMPARE(found, QStringLiteral("/usr/bin/") + command);
    const ToolResult version = runTool(found, {"--version"});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.output, QByteArray("Tellorin " TELLORIN_VERSION "\n"));
    const QFileInfo page(QStringLiteral("/usr/share/man/man6/%1.6.gz").arg(command));
    QVERIFY2(page.exists(), qPrintable(page.filePath()));
    QCOMPARE(page.canonicalFilePath(), QStringLiteral("/usr/share/man/man6/Tellorin.6.gz"));
}

void TestPackage::lintianFindsNoErrors()
{
    const ToolResult lintian = runTool(QStringLiteral("lintian"), {"--fail-on", "error", package.path()});
    qInfo("lintian:\n%s", lintian.output.constData());
    QCOMPARE(lintian.status, 0);
    QVERIFY2(!lintian.output.contains("\nE: ") && !lintian.output.startsWith("E: "), lintian.output.constData());
}

// Every image compiled into the program or installed beside it has a paragraph of its own in
// the machine-readable copyright file, and every licence named there has its text.
void TestPackage::copyrightNamesEveryImage()
{
    const QList<Paragraph> paragraphs = readParagraphs(kCopyright);
    QVERIFY(!paragraphs.isEmpty());
    QVERIFY(paragraphs.first().value(QStringLiteral("Format")).startsWith(
        QLatin1String("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0")));

    QSet<QString> licenceTexts;
    for (const Paragraph &paragraph : paragraphs) {
        const QString licence = paragraph.value(QStringLiteral("License"));
        if (!paragraph.contains(QStringLiteral("Files")) && licence.contains(QLatin1Char('\n')))
            licenceTexts.insert(licence.section(QLatin1Char('\n'), 0, 0));
    }

    const QDir source(QStringLiteral(TELLORIN_SOURCE_DIR));
    QDirIterator images(source.filePath(QStringLiteral("resources")), {"*.jpg", "*.png", "*.ico"}, QDir::Files,
                        QDirIterator::Subdirectories);
    int imageCount = 0;
    while (images.hasNext()) {
        const QString image = source.relativeFilePath(images.next());
        ++imageCount;
        // The last paragraph that matches decides.
        QString pattern;
        QString licence;
        for (const Paragraph &paragraph : paragraphs) {
            for (const QString &candidate : paragraph.value(QStringLiteral("Files")).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
                if (patternMatches(candidate, image)) {
                    pattern = candidate;
                    licence = paragraph.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0);
                }
            }
        }
        QVERIFY2(pattern == image, qPrintable(QStringLiteral("%1 falls under \"%2\"").arg(image, pattern)));
        QVERIFY2(licenceTexts.contains(licence), qPrintable(QStringLiteral("%1: no text for %2").arg(image, licence)));
    }
    QVERIFY(imageCount > 0);
}

void TestPackage::entriesAreValid_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("hint");

    QTest::newRow("settings, in the desktop's menus")
        << "/usr/share/applications/tellorin.desktop" << QByteArray();
    // Screensaver alone, as mate-screensaver's own themes have it, keeps a saver that needs the
    // daemon's window out of the application menus; the validator can only hint at that.
    QTest::newRow("saver, for MATE and Xfce")
        << "/usr/share/applications/screensavers/tellorin.desktop"
        << QByteArray("hint: value \"Screensaver;\" for key \"Categories\" in group \"Desktop Entry\" "
                      "does not contain a registered main category");
}

void TestPackage::entriesAreValid()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, hint);

    QVERIFY(QFileInfo::exists(entry));
    const ToolResult validated = runTool(QStringLiteral("desktop-file-validate"), {entry});
    QCOMPARE(validated.status, 0);
    // Nothing but the expected hint: no error, no warning, no other hint.
    const QList<QByteArray> lines = validated.output.trimmed().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            QVERIFY2(!hint.isEmpty() && line.contains(hint), line.constData());
    }
    QCOMPARE(!validated.output.trimmed().isEmpty(), !hint.isEmpty());
}

void TestPackage::installedHackDraws_data()
{
    QTest::addColumn<bool>("asRoot");

    QTest::newRow("an ordinary user") << false;
    QTest::newRow("root") << true;
}

// The installed program through XScreenSaver's link, as its settings program starts it in a
// preview pane: it fills the host with the moving scene, ends on SIGTERM with status 0 and makes
// its settings file in the user's folder. The program's folder is the system's, read-only to an
// ordinary user and never written by root either: a file there would be every user's defaults.
void TestPackage::installedHackDraws()
{
    QFETCH(bool, asRoot);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const quintptr host = session.makeHost(kHost);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    SaverProcess::openToEveryone(home.path());

    QProcess hack;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    // root's runtime folder is not nobody's; Qt falls back to one of its own.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    hack.setProcessEnvironment(environment);
    QStringList arguments{"--pdeathsig", "KILL"};
    if (!asRoot)
        arguments << "--reuid=nobody" << "--regid=nogroup" << "--clear-groups";
    arguments << kHackLink << "--root" << "--window-id" << QStringLiteral("0x%1").arg(host, 0, 16);
    hack.start(QStringLiteral("setpriv"), arguments);
    QVERIFY(hack.waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(display.viewableChildOf(host).geometry, kHost, kWindowTimeoutMs);
    QVERIFY2(AnimatedScene::waitFor(display, kHost, kWindowTimeoutMs), hack.readAllStandardError().constData());

    hack.terminate();
    QVERIFY(hack.waitForFinished(kExitTimeoutMs));
    QCOMPARE(hack.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hack.exitCode(), 0);
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/Tellorin/Tellorin.ini"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/Tellorin.ini")));
}

// Purged after everything above ran the program: no file of the package, nor any the program
// wrote beside itself, stays in the folders the package used.
void TestPackage::purgeLeavesNothing()
{
    QVERIFY2(package.purge(), qPrintable(package.errorString()));
    const QStringList left = package.leftovers();
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + left.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
