#include "harness/BusyLoops.h"
#include "harness/SaverProcess.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <X11/keysym.h>

namespace {
const int kExitTimeoutMs = 30000;   // only catches a program that hangs
const int kRepeatMs = 500;          // a key sent before any window shows is missed: it is sent again
} // namespace

// Tellorin.scr under Wine as it starts and as it ends: a key at any moment from its start ends
// the saver and the dialog cleanly beside a busy machine, and a preview for a window that does
// not exist builds nothing. (A machine without OpenGL cannot be had under Wine: with the host's
// driver taken away, Wine's own OpenGL set-up fails and the process faults inside Wine before
// Qt can ask for a context. The Linux suite checks that path.)
class TestWindowsLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void endsCleanlyAtAnyMoment_data();
    void endsCleanlyAtAnyMoment();
    void previewWithoutItsWindow_data();
    void previewWithoutItsWindow();
};

void TestWindowsLifecycle::endsCleanlyAtAnyMoment_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QList<int>>("moments"); // [ms] after the start

    QTest::newRow("/s") << QStringList{"/s"} << quint32(XK_a) << QList<int>{500, 1500, 2500, 3500, 5000};
    QTest::newRow("settings dialog") << QStringList{"/c"} << quint32(XK_Escape) << QList<int>{1500, 3000, 5000};
}

void TestWindowsLifecycle::endsCleanlyAtAnyMoment()
{
    QFETCH(QStringList, arguments);
    QFETCH(quint32, key);
    QFETCH(QList<int>, moments);

    const BusyLoops busy(2);
    for (int moment : moments) {
        const QByteArray where = QByteArray::number(moment) + " ms after the start";
        WineSession session;
        QVERIFY2(session.start(), qPrintable(session.errorString()));
        SaverProcess program(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
        session.wine->prepare(program);
        QVERIFY2(program.start(arguments), qPrintable(program.errorString()));
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(moment);
        while (program.isRunning() && clock.elapsed() < kWindowTimeoutMs + kExitTimeoutMs) {
            session.display->pressKey(key);
            program.waitForExit(kRepeatMs);
        }
        const QString wrong = program.uncleanEnd();
        QVERIFY2(wrong.isEmpty(), qPrintable(where + ": " + wrong));
    }
}

void TestWindowsLifecycle::previewWithoutItsWindow_data()
{
    QTest::addColumn<QString>("handle");

    QTest::newRow("zero") << "0";
    QTest::newRow("no such window") << "123456";
    QTest::newRow("not a number") << "abc";
}

// One line naming the handle, status 0 and a settings file there, and no window made.
void TestWindowsLifecycle::previewWithoutItsWindow()
{
    QFETCH(QString, handle);

    WineSession session;
    QVERIFY2(session.start(), qPrintable(session.errorString()));
    SaverProcess program(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(program);
    QVERIFY2(program.start({"/p", handle}), qPrintable(program.errorString()));
    QVERIFY(program.waitForExit(kWindowTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(program.settingsPath()));
    QCOMPARE(program.programErrorLines(),
             QStringList{QStringLiteral("Tellorin: no window %1 to draw the preview in").arg(handle)});
}

QTEST_GUILESS_MAIN(TestWindowsLifecycle)
#include "tst_windowslifecycle.moc"
