#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QMap>
#include <QRegularExpression>
#include <QProcess>
#include <QtEndian>
#include <QVersionNumber>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kToolTimeoutMs = 60000;
const int kExitTimeoutMs = 30000;
const quint32 kFixedInfoSignature = 0xFEEF04BD;
const QString kPackage = QStringLiteral("Tellorin-" TELLORIN_VERSION);

// The DLLs that every Windows since 7 has in its system folder. msvcrt.dll is Windows' own C
// runtime, which mingw-w64 builds on; the compiler's runtimes (libgcc, libstdc++, winpthreads)
// and Qt's own must be inside the program, not beside it.
const QStringList kSystemDlls{
    "advapi32.dll", "comdlg32.dll", "dwmapi.dll",  "gdi32.dll",   "glu32.dll",    "imm32.dll",
    "kernel32.dll", "mpr.dll",      "msvcrt.dll",  "netapi32.dll", "ole32.dll",   "oleaut32.dll",
    "opengl32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",   "userenv.dll",
    "uxtheme.dll",  "version.dll",  "winmm.dll",   "ws2_32.dll",  "wtsapi32.dll", "crypt32.dll"};

QByteArray runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QStringList importedDlls(const QString &program)
{
    QStringList dlls;
    const QByteArray headers = runTool(QStringLiteral("x86_64-w64-mingw32-objdump"),
                                       {QStringLiteral("-p"), program});
    for (const QByteArray &line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("DLL Name:"))
            dlls << QString::fromLatin1(trimmed.mid(9).trimmed()).toLower();
    }
    return dlls;
}

// A version block as Windows lays it out: nodes of (length, value length, type, UTF-16 key,
// value, children), each on a 32-bit boundary. Collects the fixed part's versions and the
// string table's values.
struct VersionBlock
{
    QMap<QString, QString> strings;
    quint64 fileVersion = ~0ull;
    quint64 productVersion = ~0ull;
};

int aligned(int offset)
{
    return (offset + 3) & ~3;
}

QString utf16At(const QByteArray &data, int offset, int *end)
{
    QString text;
    while (offset + 1 < data.size()) {
        const char16_t unit = qFromLittleEndian<quint16>(data.constData() + offset);
        offset += 2;
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    *end = offset;
    return text;
}

void readNode(const QByteArray &data, int offset, int limit, const QString &parentKey,
              VersionBlock &block)
{
    while (offset + 6 <= limit) {
        const int length = qFromLittleEndian<quint16>(data.constData() + offset);
        const int valueLength = qFromLittleEndian<quint16>(data.constData() + offset + 2);
        const bool isText = qFromLittleEndian<quint16>(data.constData() + offset + 4) == 1;
        if (length < 6 || offset + length > limit)
            return;
        int keyEnd = 0;
        const QString key = utf16At(data, offset + 6, &keyEnd);
        const int value = aligned(keyEnd);
        const int valueBytes = isText ? 2 * valueLength : valueLength;
        if (key == QLatin1String("VS_VERSION_INFO") && valueBytes >= 52
            && qFromLittleEndian<quint32>(data.constData() + value) == kFixedInfoSignature) {
            auto version = [&data, value](int at) {
                return (quint64(qFromLittleEndian<quint32>(data.constData() + value + at)) << 32)
                       | qFromLittleEndian<quint32>(data.constData() + value + at + 4);
            };
            block.fileVersion = version(8);
            block.productVersion = version(16);
        }
        // A string table is named by 8 hex digits (language and code page); its children are strings.
        if (parentKey.size() == 8 && isText) {
            int ignored = 0;
            block.strings.insert(key, valueLength ? utf16At(data, value, &ignored) : QString());
        } else {
            readNode(data, aligned(value + valueBytes), offset + length, key, block);
        }
        offset = aligned(offset + length);
    }
}

VersionBlock readVersionBlock(const QByteArray &data)
{
    VersionBlock block;
    readNode(data, 0, data.size(), QString(), block);
    return block;
}
VersionBlock versionBlockOf(const QString &program)
{
    return readVersionBlock(runTool(QStringLiteral("wrestool"),
                                    {QStringLiteral("-x"), QStringLiteral("--raw"),
                                     QStringLiteral("--type=16"), program}));
}

// What a command line starts, as a Windows user sees it.
enum Outcome {
    Saver,    // a window over the whole screen, until a key
    Dialog,   // the settings dialog, until Escape
    Usage,    // the usage in a message box, until Escape; status 2 and nothing written
    NoWindow, // the bad-handle line, no window, a settings file there, status 0
};

} // namespace

// The Windows program file as it ships: one file that starts on a bare Windows, with the icon
// and the version block that Windows shows for it, and starts what its command line asks for;
// and the packages that carry it, the zip with what its README says it holds and the setup
// program with Tellorin's icon and name.
class TestWindowsProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importsSystemDllsOnly();
    void carriesItsIcon_data();
    void carriesItsIcon();
    void carriesItsVersionBlock();
    void setupNamesTellorin();
    void zipHoldsWhatTheReadmeSays();
    void startsWhatItIsAsked_data();
    void startsWhatItIsAsked();

private:
    WineSession session;
};

// One Wine session for the command lines, each run ended before the next.
void TestWindowsProgram::initTestCase()
{
    QVERIFY2(session.start(), qPrintable(session.errorString()));
}

void TestWindowsProgram::importsSystemDllsOnly()
{
    const QStringList dlls = importedDlls(windowsProgram(QStringLiteral("Tellorin.scr")));
    QVERIFY2(dlls.contains(QStringLiteral("opengl32.dll")), qPrintable(dlls.join(' ')));
    QVERIFY2(dlls.contains(QStringLiteral("glu32.dll")), qPrintable(dlls.join(' ')));
    for (const QString &dll : dlls)
        QVERIFY2(kSystemDlls.contains(dll), qPrintable(dll + " is not a Windows system DLL"));
}

void TestWindowsProgram::carriesItsIcon_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<bool>("inFileOrder");

    // The group Qt's Windows platform takes every window's icon from; the resource compiler
    // keeps the file's order.
    QTest::newRow("Tellorin.scr") << "Tellorin.scr" << QByteArray("'IDI_ICON1'") << true;
    // The group NSIS gives the setup program and its windows, the largest image first.
    QTest::newRow("the setup program") << kPackage + "-setup.exe" << QByteArray("103") << false;
}

// A program keeps an icon file's images as separate resources behind the group: each image of
// the shipped icon must be there as it is.
void TestWindowsProgram::carriesItsIcon()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, group);
    QFETCH(bool, inFileOrder);

    program = windowsProgram(program);
    const QByteArray list = runTool(QStringLiteral("wrestool"), {QStringLiteral("-l"), program});
    QVERIFY2(list.contains("--type=14 --name=" + group), list.constData());

    QFile shipped(QStringLiteral(TELLORIN_SOURCE_DIR "/resources/Tellorin.ico"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray icon = shipped.readAll();
    // An icon file: a 6-byte header with the image count, then 16 bytes per image whose last
    // 8 are the image's size and offset.
    const int images = qFromLittleEndian<quint16>(icon.constData() + 4);
    QVERIFY(images > 0);
    QList<QByteArray> shippedImages;
    QList<QByteArray> programImages;
    for (int i = 0; i < images; ++i) {
        const char *entry = icon.constData() + 6 + 16 * i;
        shippedImages << icon.mid(qFromLittleEndian<quint32>(entry + 12), qFromLittleEndian<quint32>(entry + 8));
        programImages << runTool(QStringLiteral("wrestool"),
                                 {QStringLiteral("-x"), QStringLiteral("--raw"), QStringLiteral("--type=3"),
                                  QStringLiteral("--name=%1").arg(i + 1), program});
    }
    if (!inFileOrder) {
        std::sort(shippedImages.begin(), shippedImages.end());
        std::sort(programImages.begin(), programImages.end());
    }
    for (int i = 0; i < images; ++i) {
        QVERIFY2(programImages.at(i) == shippedImages.at(i),
                 qPrintable(QStringLiteral("image %1: %2 bytes in the program, %3 shipped")
                                .arg(i + 1).arg(programImages.at(i).size()).arg(shippedImages.at(i).size())));
    }
}

// The project's version, as the fixed part holds it: four 16-bit numbers, the last 0.
void TestWindowsProgram::carriesItsVersionBlock()
{
    const VersionBlock block = versionBlockOf(windowsProgram(QStringLiteral("Tellorin.scr")));

    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(TELLORIN_VERSION));
    QCOMPARE(version.segmentCount(), 3);
    const quint64 fixedVersion = (quint64(version.majorVersion()) << 48) | (quint64(version.minorVersion()) << 32)
                                 | (quint64(version.microVersion()) << 16);
    QCOMPARE(block.fileVersion, fixedVersion);
    QCOMPARE(block.productVersion, fixedVersion);
    QCOMPARE(block.strings.value(QStringLiteral("FileVersion")), QStringLiteral(TELLORIN_VERSION));
    QCOMPARE(block.strings.value(QStringLiteral("ProductVersion")), QStringLiteral(TELLORIN_VERSION));
    QCOMPARE(block.strings.value(QStringLiteral("ProductName")), QStringLiteral("Tellorin"));
    QCOMPARE(block.strings.value(QStringLiteral("OriginalFilename")), QStringLiteral("Tellorin.scr"));
    for (const char *key : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright"}) {
        QVERIFY2(block.strings.contains(key), qPrintable(key));
        QVERIFY2(block.strings.value(key).isEmpty(), qPrintable(key));
    }
}

// What Windows shows in the setup program's properties, and when it asks whether to let it
// change the computer.
void TestWindowsProgram::setupNamesTellorin()
{
    const VersionBlock block = versionBlockOf(windowsProgram(kPackage + QStringLiteral("-setup.exe")));
    QCOMPARE(block.strings.value(QStringLiteral("ProductName")), QStringLiteral("Tellorin"));
    QCOMPARE(block.strings.value(QStringLiteral("FileDescription")), QStringLiteral("Tellorin setup"));
    QCOMPARE(block.strings.value(QStringLiteral("ProductVersion")), QStringLiteral(TELLORIN_VERSION));
    QVERIFY(!block.strings.value(QStringLiteral("CompanyName")).isEmpty());
}

// The Windows packages' README names every file of the zip as `Tellorin-<version>/<name>`.
void TestWindowsProgram::zipHoldsWhatTheReadmeSays()
{
    const QString zip = windowsProgram(kPackage + QStringLiteral("-windows.zip"));
    QStringList listed;
    for (const QByteArray &line : runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}).split('\n')) {
        if (!line.isEmpty() && !line.endsWith('/'))
            listed << QString::fromUtf8(line);
    }
    QFile readme(QStringLiteral(TELLORIN_SOURCE_DIR "/dist/windows/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QStringList described;
    auto names = QRegularExpression(QStringLiteral("`(Tellorin-<version>/[^`]+)`"))
                     .globalMatch(QString::fromUtf8(readme.readAll()));
    while (names.hasNext())
        described << names.next().captured(1).replace(QStringLiteral("<version>"), QStringLiteral(TELLORIN_VERSION));
    listed.sort();
    described.sort();
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed, described);

    QFile program(windowsProgram(QStringLiteral("Tellorin.scr")));
    QVERIFY(program.open(QIODevice::ReadOnly));
    QVERIFY(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, kPackage + QStringLiteral("/Tellorin.scr")})
            == program.readAll());
}

void TestWindowsProgram::startsWhatItIsAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("handle"); // as the bad-handle line names it

    const QString none;
    QTest::newRow("-s") << QStringList{"-s"} << int(Saver) << none;
    QTest::newRow("-S") << QStringList{"-S"} << int(Saver) << none;
    QTest::newRow("-C:<owner>") << QStringList{"-C:65554"} << int(Dialog) << none;
    // A number after a switch the program does not know is no window handle.
    QTest::newRow("/a 123") << QStringList{"/a", "123"} << int(Usage) << none;
    QTest::newRow("xc") << QStringList{"xc"} << int(Usage) << none;
    QTest::newRow("/p without a handle") << QStringList{"/p"} << int(Usage) << none;
    QTest::newRow("/p: without a handle") << QStringList{"/p:"} << int(Usage) << none;
    // Windows has no XScreenSaver.
    QTest::newRow("--xscreensaver-add") << QStringList{"--xscreensaver-add"} << int(Usage) << none;
    QTest::newRow("/p -1") << QStringList{"/p", "-1"} << int(NoWindow) << "-1";
    QTest::newRow("/p:abc") << QStringList{"/p:abc"} << int(NoWindow) << "abc";
    // Windows writes handles in decimal: this is no handle at all.
    QTest::newRow("/p 0x200001") << QStringList{"/p", "0x200001"} << int(NoWindow) << "0x200001";
}

void TestWindowsProgram::startsWhatItIsAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, handle);

    XDisplay &display = *session.display;
    SaverProcess program(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(program);
    display.watchMappedWindows();
    const QList<quintptr> mappedBefore = display.mappedWindows(); // those of the rows before
    QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
    switch (outcome) {
    case Saver:
        QVERIFY2(program.waitUntil([&] { return display.viewableGeometriesOf(program.pid()) == session.server.screens(); },
                                   kWindowTimeoutMs),
                 program.standardError().constData());
        QVERIFY(program.repeatUntilExit([&] { display.pressKey(XK_a); }, kExitTimeoutMs));
        QCOMPARE(program.uncleanEnd(), QString());
        break;
    case NoWindow:
        QVERIFY(program.waitForExit(kWindowTimeoutMs));
        QCOMPARE(program.uncleanEnd({QStringLiteral("Tellorin: no window %1 to draw the preview in").arg(handle)}),
                 QString());
        QCOMPARE(program.programErrorLines().size(), 1);
        QCOMPARE(display.mappedWindows(), mappedBefore);
        break;
    default: {
        QVERIFY2(program.waitUntil([&] { return !display.viewableWindowsOf(program.pid()).isEmpty(); }, kWindowTimeoutMs),
                 program.standardError().constData());
        const XDisplay::WindowInfo window = display.waitForSettledWindow(program.pid(), kWindowTimeoutMs);
        QVERIFY(window.id);
        QVERIFY(window.geometry.width() < display.rootSize().width()); // not a saver
        QVERIFY(program.repeatUntilExit([&] { display.pressKey(XK_Escape); }, kExitTimeoutMs));
        if (outcome == Dialog) {
            QCOMPARE(program.uncleanEnd(), QString());
            break;
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.programErrorLines().isEmpty());
        QCOMPARE(QDir(program.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Tellorin.scr"});
        break;
    }
    }
}

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "tst_windowsprogram.moc"
