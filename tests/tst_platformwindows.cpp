/*
 * Writes a small driver program to a temporary directory, has the cross compiler build it together
 * with the layer's Windows source, and judges only the build's result, since the program is never
 * run.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char kCrossCompiler[] = "x86_64-w64-mingw32-g++";
const int kCompileTimeoutMs = 120000;

// Calls every operation, so that the link needs each Windows function the layer uses.
const char kDriver[] = R"(#include "platform/Platform.h"

int main()
{
    Platform &platform = Platform::instance();
    int width = 0;
    int height = 0;
    platform.setSaverRunning(true);
    platform.keepDisplayPowerTimeouts(true);
    platform.setParent(0, 0);
    const bool sized = platform.getClientSize(0, width, height);
    const bool visible = platform.isWindowVisible(0);
    const bool seen = platform.isWindowSeen(0);
    const bool powered = platform.isDisplayPowered();
    const bool output = Platform::hasStandardOutput();
    const bool wayland = Platform::isWaylandSession();
    platform.keepDisplayPowerTimeouts(false);
    platform.setSaverRunning(false);
    return sized || visible || seen || !powered || output || wayland ? 1 : 0;
}
)";
} // namespace

// The Windows side of the platform layer cannot run here, but it must build: it is compiled
// and linked, without Qt, with the mingw-w64 cross compiler against the Windows headers.
class TestPlatformWindows : public QObject
{
    Q_OBJECT

private slots:
    void buildsForWindows();
};

void TestPlatformWindows::buildsForWindows()
{
    const QString compiler = QStandardPaths::findExecutable(QString::fromLatin1(kCrossCompiler));
    if (compiler.isEmpty())
        QSKIP("x86_64-w64-mingw32-g++ is not installed (g++-mingw-w64-x86-64)");

    // Removed with the driver and the program in it when the method returns, also after a failed
    // check.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QFile driver(directory.filePath(QStringLiteral("driver.cpp")));
    QVERIFY(driver.open(QIODevice::WriteOnly));
    driver.write(kDriver);
    // QFile buffers writes, so the text must be flushed by closing before the compiler reads it.
    driver.close();

    const QString source = QStringLiteral(TELLORIN_SOURCE_DIR);
    const QString program = directory.filePath(QStringLiteral("platform.exe"));
    QProcess build;
    // Diagnostics go to standard error; merging puts them into the output that the checks below
    // report.
    build.setProcessChannelMode(QProcess::MergedChannels);
    // The libraries follow the sources because the GNU linker resolves symbols from left to right.
    build.start(compiler, {"-std=c++17", "-Wall", "-Wextra", "-Werror", "-I" + source,
                           driver.fileName(), source + "/platform/PlatformWindows.cpp", "-o", program,
                           "-lgdi32", "-ldwmapi"});
    // Also false if the compiler could not be started; 120000 ms allows it two minutes.
    QVERIFY(build.waitForFinished(kCompileTimeoutMs));
    const QByteArray output = build.readAll();
    QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0, output.constData());
    // -Werror does not cover the linker's warnings, so a build that exits with 0 may still have
    // printed something.
    QVERIFY2(output.isEmpty(), output.constData());
    // The size is 0 for a missing file too.
    QVERIFY(QFileInfo(program).size() > 0);
}

QTEST_GUILESS_MAIN(TestPlatformWindows)
#include "tst_platformwindows.moc"
