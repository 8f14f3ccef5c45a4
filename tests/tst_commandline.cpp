#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"

#include <QDir>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 30000;
const QByteArray kUsage =
    "usage: Tellorin [/s | /c | /p <window handle> | --root | --window-id <window id>]\n";
const QRect kHost(60, 40, 240, 180);
const QRgb kHostColour = qRgb(255, 0, 255); // a colour the scene never fills an area with

// What a command line starts, as a person sees it.
enum Outcome {
    Saver,    // a window over the whole screen, until a key
    Dialog,   // a window smaller than the screen, until Escape
    Preview,  // the scene drawn over the whole host window, until the host is hidden
    NoWindow, // the bad-handle line, nothing shown, a settings file there, status 0
    Refused,  // the usage line, nothing shown or written, status 2
    ByServer, // Preview if the handle names the host on the test's server, NoWindow if nothing
};

// Every pixel of the host's area changed since the host was painted.
bool drawsOverHost(const XDisplay &display, const QImage &before)
{
    return XDisplay::changedPixels(before, display.grabRoot(), kHost) == kHost.width() * kHost.height();
}
} // namespace

// The real program given each command line that Windows, the X11 hosts and people send: the
// answer on the right stream with the right status, and the mode it starts.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void startsWhatItIsAsked_data();
    void startsWhatItIsAsked();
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
    QTest::newRow("/p: without a handle") << QStringList{"/p:"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("/a 123, an unknown switch and a number") << QStringList{"/a", "123"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("-x 8") << QStringList{"-x", "8"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("/s:5") << QStringList{"/s:5", "5"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("xc, c second but no switch") << QStringList{"xc"} << 2 << false << QByteArray() << kUsage;
    // A hack's line with a setting the program does not know, or a bad value, is refused as a
    // whole, before it looks for a display.
    QTest::newRow("--root --no-bogus") << QStringList{"--root", "--no-bogus"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("--root --interval without seconds") << QStringList{"--root", "--interval"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("--root --interval abc") << QStringList{"--root", "--interval", "abc"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("--root --interval=2,5") << QStringList{"--root", "--interval=2,5"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("--window-id 0x10 --no-title, and a stray word") << QStringList{"--window-id", "0x10", "--no-title", "x"} << 2 << false << QByteArray() << kUsage;
    QTest::newRow("--no-title alone names no window") << QStringList{"--no-title"} << 2 << false << QByteArray() << kUsage;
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
        for (const char *mode : {"/s ", "/c ", "/p <handle>, /p:<handle>", "--root ", "--window-id <id> ",
                                 "--info, --no-info", "--close-up, --no-close-up", "--orbits, --no-orbits",
                                 "--random, --no-random", "--clock, --no-clock", "--title, --no-title",
                                 "--interval <seconds>", "--xscreensaver-add ", "--xscreensaver-remove", "no argument ",
                                 "/s, /c and /p take either letter case and a dash"}) {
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

void TestCommandLine::startsWhatItIsAsked_data()
{
    QTest::addColumn<QStringList>("arguments"); // "<host>" and "<hex>": the host's id in decimal and in hex
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("handle"); // as the bad-handle line names it

    const QString none;
    QTest::newRow("-s") << QStringList{"-s"} << int(Saver) << none;
    QTest::newRow("-S") << QStringList{"-S"} << int(Saver) << none;
    QTest::newRow("-C:<owner>") << QStringList{"-C:<host>"} << int(Dialog) << none;
    QTest::newRow("/p:<host>, as Windows sends it") << QStringList{"/p:<host>"} << int(Preview) << none;
    QTest::newRow("/P:<host>") << QStringList{"/P:<host>"} << int(Preview) << none;
    QTest::newRow("-p <host>") << QStringList{"-p", "<host>"} << int(Preview) << none;
    QTest::newRow("/p <host> in hex") << QStringList{"/p", "<hex>"} << int(Preview) << none;
    QTest::newRow("-P:<host> in hex") << QStringList{"-P:<hex>"} << int(Preview) << none;
    QTest::newRow("/p -1") << QStringList{"/p", "-1"} << int(NoWindow) << "-1";
    QTest::newRow("/p abc") << QStringList{"/p", "abc"} << int(NoWindow) << "abc";
    // The first window of the server's first client, which the test's host may be.
    QTest::newRow("/p:0x200001, hex") << QStringList{"/p:0x200001"} << int(ByServer) << "0x200001";
    QTest::newRow("/p 0x1A, hex") << QStringList{"/p", "0x1A"} << int(NoWindow) << "0x1A";
    // A hack's line with settings, in any order.
    QTest::newRow("--root --no-title --interval 5 --window-id <hex>")
        << QStringList{"--root", "--no-title", "--interval", "5", "--window-id", "<hex>"} << int(Preview) << none;
    QTest::newRow("--no-info --window-id <hex>, a setting first") << QStringList{"--no-info", "--window-id", "<hex>"}
                                                                   << int(Preview) << none;
    QTest::newRow("--root <host> --interval=3") << QStringList{"--root", "<host>", "--interval=3"} << int(Preview) << none;
    QTest::newRow("--window-id 0x1A --no-clock") << QStringList{"--window-id", "0x1A", "--no-clock"} << int(NoWindow) << "0x1A";
    QTest::newRow("--root --no-bogus --window-id <hex>") << QStringList{"--root", "--no-bogus", "--window-id", "<hex>"}
                                                         << int(Refused) << none;
    QTest::newRow("--window-id <hex> --interval 0x5") << QStringList{"--window-id", "<hex>", "--interval", "0x5"}
                                                      << int(Refused) << none;
    // A number after a switch the program does not know is no handle, even of a real window.
    QTest::newRow("/a <host>") << QStringList{"/a", "<host>"} << int(Refused) << none;
    QTest::newRow("-x <host>") << QStringList{"-x", "<host>"} << int(Refused) << none;
    QTest::newRow("/pp <host>") << QStringList{"/pp", "<host>"} << int(Refused) << none;
    QTest::newRow("c <host>, no switch") << QStringList{"c", "<host>"} << int(Refused) << none;
    QTest::newRow("empty first argument") << QStringList{"", "<host>"} << int(Refused) << none;
}

void TestCommandLine::startsWhatItIsAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, handle);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    XDisplay &display = *session.display;
    const quintptr host = session.makeHost(kHost);
    display.fillWindow(host, kHostColour);
    arguments.replaceInStrings(QStringLiteral("<host>"), QString::number(host));
    arguments.replaceInStrings(QStringLiteral("<hex>"), QStringLiteral("0x%1").arg(host, 0, 16));
    if (outcome == ByServer) {
        const quintptr found = display.windowInfo(handle.toULong(nullptr, 0)).id;
        QVERIFY2(!found || found == host, "the handle names another window of this server");
        outcome = found ? Preview : NoWindow;
    }
    if (outcome == NoWindow)
        QVERIFY2(!display.windowInfo(handle.toULong(nullptr, 0)).id, "the handle names a window of this server");
    const QImage before = display.grabRoot();
    display.watchMappedWindows();

    SaverProcess program(session.server.display());
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    switch (outcome) {
    case Saver:
        QVERIFY2(program.waitUntil([&] { return display.viewableGeometriesOf(program.pid()) == session.server.screens(); }, kWindowTimeoutMs),
                 program.standardError().constData());
        QVERIFY(program.repeatUntilExit([&] { display.pressKey(XK_a); }, kExitTimeoutMs));
        QCOMPARE(program.uncleanEnd(), QString());
        break;
    case Dialog:
        QVERIFY2(program.waitUntil([&] { return !display.viewableWindowsOf(program.pid()).isEmpty(); }, kWindowTimeoutMs),
                 program.standardError().constData());
        QVERIFY(display.viewableWindowsOf(program.pid()).constFirst().geometry.width() < display.rootSize().width());
        QVERIFY(program.repeatUntilExit([&] { display.pressKey(XK_Escape); }, kExitTimeoutMs));
        QCOMPARE(program.uncleanEnd(), QString());
        break;
    case Preview:
        QVERIFY2(program.waitUntil([&] { return display.viewableChildOf(host).id && drawsOverHost(display, before); }, kWindowTimeoutMs),
                 program.standardError().constData());
        display.unmapWindow(host);
        QVERIFY(program.waitForExit(kExitTimeoutMs));
        QCOMPARE(program.uncleanEnd(), QString());
        break;
    case NoWindow:
        QVERIFY(program.waitForExit(kExitTimeoutMs));
        QCOMPARE(program.uncleanEnd({QStringLiteral("Tellorin: no window %1 to draw the preview in").arg(handle)}),
                 QString());
        QCOMPARE(program.programErrorLines().size(), 1);
        QVERIFY(display.mappedWindows().isEmpty());
        break;
    default:
        QVERIFY(program.waitForExit(kExitTimeoutMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(program.standardError(), kUsage);
        QVERIFY(display.mappedWindows().isEmpty());
        QVERIFY(!QFile::exists(program.settingsPath()));
        break;
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
