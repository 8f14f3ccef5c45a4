#include "harness/HackDescription.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {
const int kInstallTimeoutMs = 120000;
const int kExitTimeoutMs = 10000;

// Where the tree lands: the prefix itself, or the prefix under $DESTDIR when staged.
struct Installation
{
    bool done = false;
    QString root;
    QString log;
};

// The build tree the tests were built in holds the program itself.
QString buildDirectory()
{
    return QFileInfo(QStringLiteral(TELLORIN_BINARY)).absolutePath();
}

// Runs `cmake --install` of this build into prefix, staged under destDir unless it is empty.
Installation install(const QString &prefix, const QString &destDir = QString())
{
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!destDir.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), destDir);
    cmake.setProcessEnvironment(environment);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral("cmake"), {"--install", buildDirectory(), "--prefix", prefix});
    Installation installation;
    installation.done = cmake.waitForFinished(kInstallTimeoutMs) && cmake.exitStatus() == QProcess::NormalExit
                        && cmake.exitCode() == 0;
    installation.root = QDir::cleanPath(destDir + prefix);
    installation.log = QString::fromLocal8Bit(cmake.readAll());
    return installation;
}

struct ManResult
{
    int status = -1;
    QByteArray output; // the page as text, without its terminal's highlighting
    QByteArray errors;
};

// man as a user runs it, with its pages looked up under manPath alone when that is given.
ManResult runMan(const QStringList &arguments, const QString &manPath)
{
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!manPath.isEmpty())
        environment.insert(QStringLiteral("MANPATH"), manPath);
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), arguments);
    ManResult result;
    if (man.waitForFinished(kInstallTimeoutMs) && man.exitStatus() == QProcess::NormalExit)
        result.status = man.exitCode();
    result.output = man.readAllStandardOutput();
    result.errors = man.readAllStandardError();
    return result;
}

QByteArray contentHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The keys of a desktop entry's main group. QSettings would take the ';' of its lists for
// the start of a comment.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inMainGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.contains(QLatin1Char('=')))
            entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return entry;
}

// The size an hicolor icon's folder names (".../256x256/apps/name.png") is the image's own.
bool iconMatchesFolder(const QString &path)
{
    const QStringList size = path.section(QLatin1Char('/'), -3, -3).split(QLatin1Char('x'));
    return size.size() == 2 && QImage(path).size() == QSize(size.at(0).toInt(), size.at(1).toInt());
}
} // namespace

// `cmake --install` of the build the tests run in: every file where the desktop and
// XScreenSaver look, and an installed program that runs from the desktop entry and the hack link.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void laysOutFiles_data();
    void laysOutFiles();
    void installedProgramRuns_data();
    void installedProgramRuns();
};

void TestInstall::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QDir(buildDirectory()).filePath(QStringLiteral("CMakeCache.txt"))),
             qPrintable(buildDirectory()));
}

void TestInstall::laysOutFiles_data()
{
    QTest::addColumn<bool>("staged");

    QTest::newRow("into a prefix") << false;
    QTest::newRow("staged for /usr under DESTDIR") << true;
}

void TestInstall::laysOutFiles()
{
    QFETCH(bool, staged);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Installation installation = staged ? install(QStringLiteral("/usr"), folder.path())
                                             : install(folder.path());
    QVERIFY2(installation.done, qPrintable(installation.log));
    const QDir root(installation.root);

    const QFileInfo program(root.filePath(QStringLiteral("bin/Tellorin")));
    QVERIFY(program.isFile() && program.isExecutable());
    QCOMPARE(contentHash(program.filePath()), contentHash(QStringLiteral(TELLORIN_BINARY)));

    // Relative, or it would point out of the staging folder.
    const QFileInfo hack(root.filePath(QStringLiteral("libexec/xscreensaver/Tellorin")));
    QVERIFY(hack.isSymLink());
    QCOMPARE(hack.canonicalFilePath(), program.canonicalFilePath());

    const HackDescription description =
        HackDescription::read(root.filePath(QStringLiteral("share/xscreensaver/config/Tellorin.xml")));
    QVERIFY2(description.error.isEmpty(), qPrintable(description.error));
    QCOMPARE(description.name, hack.fileName());
    QVERIFY(!description.label.isEmpty());
    QCOMPARE(description.gl, QStringLiteral("yes"));
    QCOMPARE(description.commandArguments, QStringList{"--root"});
    QVERIFY(!description.description.isEmpty());

    const QHash<QString, QString> entry = desktopEntry(root.filePath(QStringLiteral("share/applications/tellorin.desktop")));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QVERIFY(!entry.value(QStringLiteral("Name")).isEmpty());
    QCOMPARE(QProcess::splitCommand(entry.value(QStringLiteral("Exec"))), (QStringList{program.fileName(), "/c"}));
    const QString icon = root.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png")
                                           .arg(entry.value(QStringLiteral("Icon"))));
    QVERIFY2(iconMatchesFolder(icon), qPrintable(icon));

    // MATE's and Xfce's savers look the program up by this name in XScreenSaver's folder.
    const QHash<QString, QString> saver =
        desktopEntry(root.filePath(QStringLiteral("share/applications/screensavers/tellorin.desktop")));
    QCOMPARE(saver.value(QStringLiteral("Categories")), QStringLiteral("Screensaver;"));
    QCOMPARE(QProcess::splitCommand(saver.value(QStringLiteral("Exec"))), (QStringList{hack.fileName(), "--root"}));
    QCOMPARE(saver.value(QStringLiteral("TryExec")), program.fileName());

    // The manual page, as man finds it in the tree and with nothing for man to warn about.
    const QString manualPage = root.filePath(QStringLiteral("share/man/man6/Tellorin.6"));
    QVERIFY(QFileInfo::exists(manualPage));
    const ManResult checked = runMan({"--warnings", "-l", manualPage}, QString());
    QVERIFY2(checked.status == 0 && checked.errors.isEmpty(), checked.errors.constData());
    const ManResult found = runMan({"6", "Tellorin"}, root.filePath(QStringLiteral("share/man")));
    QCOMPARE(found.status, 0);
    QVERIFY2(found.output.contains("Tellorin - animated") && found.output.contains("--window-id"),
             found.output.constData());

    for (const QString &document : {QStringLiteral("resources/CREDITS.md"), QStringLiteral("doc/user-guide.html")}) {
        const QString installed = root.filePath(QStringLiteral("share/doc/tellorin/") + QFileInfo(document).fileName());
        QCOMPARE(contentHash(installed), contentHash(QStringLiteral(TELLORIN_SOURCE_DIR "/") + document));
    }
}

void TestInstall::installedProgramRuns_data()
{
    QTest::addColumn<bool>("fromHackLink");

    QTest::newRow("desktop entry: the settings dialog") << false;
    QTest::newRow("XScreenSaver's link in a preview pane") << true;
}

// The installed program, started as the desktop starts it (its name found on PATH) or as
// XScreenSaver's settings program does through the link, shows its window, ends cleanly on
// SIGTERM and keeps its settings beside the installed program.
void TestInstall::installedProgramRuns()
{
    QFETCH(bool, fromHackLink);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Installation installation = install(folder.path());
    QVERIFY2(installation.done, qPrintable(installation.log));
    const QDir root(installation.root);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    const XDisplay &display = *session.display;
    const quintptr host = session.makeHost(QRect(0, 0, 320, 200));

    QStringList command;
    if (fromHackLink) {
        command = QStringList{root.filePath(QStringLiteral("libexec/xscreensaver/Tellorin")), "--root",
                              "--window-id", QStringLiteral("0x%1").arg(host, 0, 16)};
    } else {
        const QHash<QString, QString> entry = desktopEntry(root.filePath(QStringLiteral("share/applications/tellorin.desktop")));
        command = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
        QVERIFY(!command.isEmpty());
        command[0] = QStandardPaths::findExecutable(command.at(0), {root.filePath(QStringLiteral("bin"))});
        QVERIFY(!command.at(0).isEmpty());
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("setpriv"), QStringList{"--pdeathsig", "KILL"} + command);
    QVERIFY(program.waitForStarted());

    const auto shown = [&] {
        if (fromHackLink) {
            const QList<XDisplay::WindowInfo> children = display.childrenOf(host);
            return std::any_of(children.cbegin(), children.cend(),
                               [](const XDisplay::WindowInfo &child) { return child.viewable; });
        }
        const QList<XDisplay::WindowInfo> windows = display.viewableWindowsOf(program.processId());
        // The dialog, not a saver filling the screen.
        return windows.size() == 1 && windows.first().geometry.width() < display.rootSize().width();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shown(), program.readAllStandardError().constData(), kWindowTimeoutMs);

    program.terminate();
    QVERIFY(program.waitForFinished(kExitTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("bin/Tellorin.ini"))));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
