// Tellorin.scr /s under Wine on a driver whose buffer swap waits for the display's next blank,
// as Windows' drivers with vsync on do: the tests' driver (tests/vsync), preloaded into Wine,
// whose OpenGL calls the host's. On one screen and on two, every screen's window keeps the
// saver's own pace of 25 frames a second, each counted from outside by the X server's reports.

#include "harness/SaverProcess.h"
#include "harness/SwapAtBlank.h"
#include "harness/WineSession.h"

#include <QtTest>

class TestWindowsFramePacing : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenKeepsThePace_data();
    void everyScreenKeepsThePace();
};

void TestWindowsFramePacing::everyScreenKeepsThePace_data()
{
    QTest::addColumn<QList<QSize>>("screens");
    QTest::addColumn<int>("refreshHz");

    const QSize screen(400, 300);
    QTest::newRow("one screen at 60 Hz") << QList<QSize>{screen} << 60;
    QTest::newRow("two screens at 60 Hz") << QList<QSize>{screen, screen} << 60;
}

void TestWindowsFramePacing::everyScreenKeepsThePace()
{
    QFETCH(QList<QSize>, screens);
    QFETCH(int, refreshHz);

    WineSession session;
    QVERIFY2(session.startScreens(screens), qPrintable(session.errorString()));
    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    session.wine->prepare(saver);
    SwapAtBlank::preload(saver, refreshHz);
    QVERIFY2(saver.start({QStringLiteral("/s")}), qPrintable(saver.errorString()));

    SwapAtBlank::checkKeepsPace(saver, session.server.display(), *session.display, screens.size());
}

QTEST_GUILESS_MAIN(TestWindowsFramePacing)
#include "tst_windowsframepacing.moc"
