#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/XSession.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

namespace {
// A panel's blue-to-green fill shows through at 60 % opacity; the scene around it is a
// black, white-starred sky with the orbit lines turned off.
bool tinted(QRgb pixel)
{
    return qMax(qBlue(pixel), qGreen(pixel)) - qRed(pixel) >= 25;
}

// The middles of the four sides, at `offset` pixels inside (positive) or outside (negative).
QList<QPoint> sideMiddles(const QRect &rect, int offset)
{
    const QPoint centre = rect.center();
    return {QPoint(rect.left() + offset, centre.y()), QPoint(rect.right() - offset, centre.y()),
            QPoint(centre.x(), rect.top() + offset), QPoint(centre.x(), rect.bottom() - offset)};
}

int tintedCount(const QImage &shot, const QList<QPoint> &points)
{
    int count = 0;
    for (const QPoint &point : points)
        count += tinted(shot.pixel(point)) ? 1 : 0;
    return count;
}

void writeSettings(const QString &path, bool panels)
{
    const QString flag = panels ? "true" : "false";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString("[General]\nInfo=%1\nPlanet=true\nPlanetOrbit=false\nPlanetRandom=false\n"
                       "Time=%1\nTitle=%1\nTimerCHange=25000\n").arg(flag).toUtf8());
}

} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT

private slots:
    void panelsSitWhereTheyBelong_data();
    void panelsSitWhereTheyBelong();
    void clockKeepsMovingBesideTheCloseUp();
    void cleanup();

private:
    void startSaver(const QSize &screen, bool panels);

    QScopedPointer<XSession> session;
    QScopedPointer<SaverProcess> saver;
};

// The saver on a private server of that size, running for 4 s, its first frames long shown.
void TestOverlay::startSaver(const QSize &screen, bool panels)
{
    session.reset(new XSession);
    QVERIFY2(session->startOneScreen(screen), qPrintable(session->errorString()));
    saver.reset(new SaverProcess(session->server.display()));
    writeSettings(saver->folder() + "/Tellorin.ini", panels);
    QVERIFY2(saver->start({"/s"}), qPrintable(saver->errorString()));
    QVERIFY(session->display->waitForWindows(saver->pid(), 1, 20000));
    QTest::qWait(4000);
    QVERIFY(saver->isRunning());
}

void TestOverlay::cleanup()
{
    saver.reset();
    session.reset();
}

void TestOverlay::panelsSitWhereTheyBelong_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("panels");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    QTest::newRow("640x480") << QSize(640, 480) << true;
    QTest::newRow("1920x1080, panels off") << QSize(1920, 1080) << false;
}

void TestOverlay::panelsSitWhereTheyBelong()
{
    QFETCH(QSize, screen);
    QFETCH(bool, panels);

    startSaver(screen, panels);
    if (QTest::currentTestFailed())
        return;
    const QImage shot = session->display->grabRoot();

    const QtSolarLayout expected(screen);
    for (const QRect &panel : {expected.title(), expected.info(), expected.time()}) {
        const QString where = QString("panel at %1,%2 %3x%4").arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height());
        if (panels) {
            QVERIFY2(tintedCount(shot, sideMiddles(panel, 4)) == 4, qPrintable(where + ": inside"));
            QVERIFY2(tintedCount(shot, sideMiddles(panel, -3)) <= 1, qPrintable(where + ": outside"));
        } else {
            QVERIFY2(tintedCount(shot, sideMiddles(panel, 4)) <= 1, qPrintable(where + ": painted though off"));
        }
    }

    const QRect closeUp = expected.closeUp();
    QVERIFY2(SceneCheck::frameShare(shot, QPoint(closeUp.left() + 2, closeUp.top()), QPoint(1, 0), closeUp.width() - 4) >= 90, "close-up top edge");
    QVERIFY2(SceneCheck::frameShare(shot, QPoint(closeUp.left() + 2, closeUp.top() - 2), QPoint(1, 0), closeUp.width() - 4) <= 10, "above the close-up");
    QVERIFY2(SceneCheck::frameShare(shot, QPoint(closeUp.left() + 1, closeUp.top() + 2), QPoint(0, 1), closeUp.height() - 4) >= 90, "close-up left edge");
    QVERIFY2(SceneCheck::frameShare(shot, QPoint(closeUp.left() - 2, closeUp.top() + 2), QPoint(0, 1), closeUp.height() - 4) <= 10, "left of the close-up");
}

// The whole window goes on reaching the screen while the close-up view animates in its corner:
// the time banner shows a new second. (A close-up widget made a native child of the saver's widget
// once left the rest of the saver's window frozen on screen at its first frames.)
void TestOverlay::clockKeepsMovingBesideTheCloseUp()
{
    const QSize screen(1920, 1080);
    startSaver(screen, true);
    if (QTest::currentTestFailed())
        return;
    const QRect banner = QtSolarLayout(screen).time();
    const QImage before = session->display->grabRoot();
    QTest::qWait(2500);
    const QImage after = session->display->grabRoot();
    QVERIFY(saver->isRunning());

    const int changed = XDisplay::changedPixels(before, after, banner);
    // A second's digits redrawn change some hundreds of pixels.
    QVERIFY2(changed >= 100, qPrintable(QString("%1 pixels of the time banner changed in 2.5 s").arg(changed)));
}

QTEST_GUILESS_MAIN(TestOverlay)
#include "tst_overlay.moc"
