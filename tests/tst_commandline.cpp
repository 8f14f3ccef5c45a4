#include "harness/SaverProcess.h"

#include <QDir>
#include <QtTest>

namespace {
const int kExitTimeoutMs = 30000;
const QByteArray kUsage =
    "usage: Tellorin [/s | /c | /p <window handle> | --root | --window-id <window id>]\n";
} // namespace

// The real program asked for its help or version, or given a mistake, on a machine without a
// display (an empty DISPLAY: a program that tried to open a window would fail to start): the
// answer on the right stream with the right status, and nothing written beside the program.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

void TestCommandLine::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("help");       // the help text on standard output
    QTest::addColumn<QByteArray>("output"); // else standard output exactly
    QTest::addColumn<QByteArray>("errors"); // standard error exactly

    QTest::newRow("--help") << QStringList{"--help"} << 0 << true << QByteArray() << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true << QByteArray() << QByteArray();
    QTest::newRow("/?") << QStringList{"/?"} << 0 << true << QByteArray() << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << false
                               << QByteArray("Tellorin " TELLORIN_VERSION "\n") << QByteArray();
    QTest::newRow("an unknown switch") << QStringList{"--bogus"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("/p without a handle") << QStringList{"/p"} << 2 << false << QByteArray() << kUsage;
}

void TestCommandLine::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(bool, help);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);

    SaverProcess program(QString{});
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    QVERIFY(program.waitForExit(kExitTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(program.standardError(), errors);

    if (help) {
        const QString text = QString::fromLocal8Bit(program.standardOutput());
        QVERIFY2(text.startsWith(QString::fromLatin1(kUsage)), qPrintable(text));
        // One line per way of starting the program.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const char *mode : {"/s ", "/c ", "/p <handle> ", "--root ", "--window-id <id> ", "--xscreensaver-add ",
                                 "--xscreensaver-remove", "no argument "}) {
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                                 [mode](const QString &line) { return line.trimmed().startsWith(QLatin1String(mode)); }),
                     mode);
        }
        // Where this copy keeps its settings: beside itself, as its folder can be written.
        QVERIFY2(text.contains(program.settingsPath()), qPrintable(text));
    } else {
        QCOMPARE(program.standardOutput(), output);
    }
    QCOMPARE(QDir(program.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(program.programPath()).fileName()});
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
