#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/SettingsFlags.h"
#include "harness/XSession.h"
#include "views/PanelDrift.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

#include <optional>

namespace {
const int kWindowTimeoutMs = 30000;
const int kSceneTimeoutMs = 30000;
const int kInfoLines = 11;      // the body's name and ten lines of data
const int kCentringSlack = 3;   // [px] the italic letters' lean and the centring's rounding
const int kEdgeClearance = 8;   // [px] between the information's letters and its panel's edge
const int kTitleClearance = 4;  // [px] above and below the title's letters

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
        count += SceneCheck::tinted(shot.pixel(point)) ? 1 : 0;
    return count;
}

// The first pixel of a panel's tinted fill met going from `from` by `step`, at most `length`
// pixels; from itself when none is.
QPoint firstTinted(const QImage &shot, const QPoint &from, const QPoint &step, int length)
{
    for (int i = 0; i < length; ++i) {
        if (SceneCheck::tinted(shot.pixel(from + i * step)))
            return from + i * step;
    }
    return from;
}

// Pixels outside a panel's place that its drift may take it to, and more.
const int kDriftSearch = 8;
// The raised frame around a panel's fill: a light line and a dark one, grey over the sky [px].
const int kPanelFrame = 2;

// Where a panel's fill lies in shot, found from outside its laid-out place towards its middle,
// across the middles of its four sides.
QRect fillFound(const QImage &shot, const QRect &place)
{
    const QPoint centre = place.center();
    const int across = place.width() / 2 + kDriftSearch;
    const int upDown = place.height() / 2 + kDriftSearch;
    const int left = firstTinted(shot, QPoint(place.left() - kDriftSearch, centre.y()), QPoint(1, 0), across).x();
    const int right = firstTinted(shot, QPoint(place.right() + kDriftSearch, centre.y()), QPoint(-1, 0), across).x();
    const int top = firstTinted(shot, QPoint(centre.x(), place.top() - kDriftSearch), QPoint(0, 1), upDown).y();
    const int bottom = firstTinted(shot, QPoint(centre.x(), place.bottom() + kDriftSearch), QPoint(0, -1), upDown).y();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where the close-up's box lies in shot, found from outside its laid-out place by its frame's
// top edge and its left one, a column in; none if either is not found near its place.
std::optional<QPoint> closeUpFound(const QImage &shot, const QRect &place)
{
    const int inner = 2 * kDriftSearch;
    int top = place.top() - kDriftSearch;
    while (top < place.top() + kDriftSearch
           && SceneCheck::frameShare(shot, QPoint(place.left() + inner, top), QPoint(1, 0), place.width() - 2 * inner) < 90)
        ++top;
    int left = place.left() - kDriftSearch;
    while (left < place.left() + kDriftSearch
           && SceneCheck::frameShare(shot, QPoint(left, place.top() + inner), QPoint(0, 1), place.height() - 2 * inner) < 90)
        ++left;
    if (top == place.top() + kDriftSearch || left == place.left() + kDriftSearch)
        return std::nullopt;
    return QPoint(left - 1, top);
}

QString pointText(const QPoint &point)
{
    return QString("%1,%2").arg(point.x()).arg(point.y());
}

// The close-up always, the panels or none, no orbit lines, the bodies in turn.
bool writeSettings(const QString &path, bool panels)
{
    const QList<Flag> on = panels ? QList<Flag>{Flag::Info, Flag::Planet, Flag::Time, Flag::Title}
                                  : QList<Flag>{Flag::Planet};
    return SettingsStore::write(path, withFlags(on, 25000));
}

} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT

private slots:
    void panelsSitWhereTheyBelong_data();
    void panelsSitWhereTheyBelong();
    void clockKeepsMovingBesideTheCloseUp();
    void panelsDriftTogether_data();
    void panelsDriftTogether();
    void textShowsWholeInItsPanels_data();
    void textShowsWholeInItsPanels();
    void cleanup();

private:
    void startSaver(const QSize &screen, bool panels, qint64 driftStartMs = -1);

    QScopedPointer<XSession> session;
    QScopedPointer<SaverProcess> saver;
};

// The saver on a private server of that size, once its frames reach the screen: the close-up,
// drawn in the same frame and the same swap as the scene and the panels, shows its frame at or
// near its place. Its panels' drift starts driftStartMs into it, unless that is negative.
void TestOverlay::startSaver(const QSize &screen, bool panels, qint64 driftStartMs)
{
    session.reset(new XSession);
    QVERIFY2(session->startOneScreen(screen), qPrintable(session->errorString()));
    saver.reset(new SaverProcess(session->server.display()));
    QVERIFY(writeSettings(saver->folder() + "/Tellorin.ini", panels));
    if (driftStartMs >= 0)
        saver->setEnvironmentValue("TELLORIN_DRIFT_START_MS", QString::number(driftStartMs));
    QVERIFY2(saver->start({"/s"}), qPrintable(saver->errorString()));
    QVERIFY(session->display->waitForWindows(saver->pid(), 1, 20000));
    const QRect closeUp = QtSolarLayout(screen).closeUp();
    const int firstFramesTimeoutMs = 60000; // the first frame builds every texture on llvmpipe
    QVERIFY2(saver->waitUntil([this, &closeUp] {
        return closeUpFound(session->display->grabRoot(), closeUp).has_value();
    }, firstFramesTimeoutMs), "the close-up's frame never showed");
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
    QTest::newRow("768x1024, portrait") << QSize(768, 1024) << true;
    QTest::newRow("1280x1024, 5:4") << QSize(1280, 1024) << true;
    QTest::newRow("5120x1440, 32:9") << QSize(5120, 1440) << true;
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

void TestOverlay::panelsDriftTogether_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qint64>("driftStartMs");
    QTest::newRow("1920x1080, first minute") << QSize(1920, 1080) << qint64(-1);
    // Both axes have just stepped, right and down, and stand there for 20 s.
    QTest::newRow("1920x1080, after 140 s") << QSize(1920, 1080) << qint64(140000);
    // Left and up, by two pixels across and one up and down.
    QTest::newRow("640x480, after 320 s") << QSize(640, 480) << qint64(320000);
}

// The title, the information panel, the clock and the close-up move off their places together,
// by the offset the drift has for the time since the saver started: none in the first minute.
void TestOverlay::panelsDriftTogether()
{
    QFETCH(QSize, screen);
    QFETCH(qint64, driftStartMs);

    QElapsedTimer running;
    running.start();
    startSaver(screen, true, driftStartMs);
    if (QTest::currentTestFailed())
        return;
    const QtSolarLayout layout(screen);
    const QSize titleFill = layout.title().size() - 2 * QSize(kPanelFrame, kPanelFrame);
    // Under load the first frames may come late: the picture once the title and the close-up show.
    QImage shot;
    QVERIFY2(QTest::qWaitFor([&] {
        shot = session->display->grabRoot();
        return fillFound(shot, layout.title()).size() == titleFill && closeUpFound(shot, layout.closeUp());
    }, kSceneTimeoutMs), "no title or close-up near their places");
    const qint64 from = std::max(qint64(0), driftStartMs);
    QSet<QPair<int, int>> possible;
    for (qint64 ms = from; ms <= from + running.elapsed(); ms += 100) {
        const QPoint offset = PanelDrift::offsetAt(ms, screen);
        possible.insert(qMakePair(offset.x(), offset.y()));
    }

    const QPoint frame(kPanelFrame, kPanelFrame);
    const QRect title = fillFound(shot, layout.title());
    const QPoint offset = title.topLeft() - frame - layout.title().topLeft();
    QVERIFY2(possible.contains(qMakePair(offset.x(), offset.y())),
             qPrintable("the title moved by " + pointText(offset)));
    QVERIFY2(driftStartMs < 0 || (offset.x() != 0 && offset.y() != 0), qPrintable("the title moved by " + pointText(offset)));
    for (const QRect &place : {layout.title(), layout.info(), layout.time()}) {
        const QRect expected = place.translated(offset).adjusted(kPanelFrame, kPanelFrame, -kPanelFrame, -kPanelFrame);
        const QRect found = fillFound(shot, place);
        QVERIFY2(found == expected, qPrintable(QString("panel's fill at %1 %2x%3, not at %4 %5x%6")
                                                   .arg(pointText(found.topLeft())).arg(found.width()).arg(found.height())
                                                   .arg(pointText(expected.topLeft())).arg(expected.width()).arg(expected.height())));
    }
    QCOMPARE(*closeUpFound(shot, layout.closeUp()), layout.closeUp().topLeft() + offset);
}

void TestOverlay::textShowsWholeInItsPanels_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1080x1920, portrait") << QSize(1080, 1920);
    QTest::newRow("768x1024, portrait") << QSize(768, 1024);
    QTest::newRow("1280x1024, 5:4") << QSize(1280, 1024);
    QTest::newRow("3440x1440, 21:9") << QSize(3440, 1440);
}

// On every shape, the title's letters lie in the middle of their banner, clear of its edges, and
// the information panel shows its heading and its ten lines, clear of its right and bottom edges:
// no panel covers another, and none cuts its text off.
void TestOverlay::textShowsWholeInItsPanels()
{
    QFETCH(QSize, screen);
    session.reset(new XSession);
    QVERIFY2(session->startOneScreen(screen), qPrintable(session->errorString()));
    saver.reset(new SaverProcess(session->server.display()));
    QByteArray failure;
    const SceneCheck check = SceneCheck::ofSaver(*saver, *session->display, QRect(QPoint(0, 0), screen),
                                                 kWindowTimeoutMs, kSceneTimeoutMs, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + ": " + check.describe()));

    const QtSolarLayout layout(screen);
    const QRect title = check.titleText;
    const int titleSlack = title.left() - (layout.title().width() - 1 - title.right());
    QVERIFY2(!title.isEmpty() && qAbs(titleSlack) <= kCentringSlack, qPrintable(check.describe()));
    // A banner keeps a quarter of its height clear at either end.
    QVERIFY2(title.left() >= layout.title().height() / 4, qPrintable(check.describe()));
    QVERIFY2(title.top() >= kTitleClearance && title.bottom() < layout.title().height() - kTitleClearance,
             qPrintable(check.describe()));
    const QRect info = check.infoText;
    QVERIFY2(check.infoLines == kInfoLines, qPrintable(check.describe()));
    QVERIFY2(info.right() < layout.info().width() - kEdgeClearance, qPrintable(check.describe()));
    QVERIFY2(info.bottom() < layout.info().height() - kEdgeClearance, qPrintable(check.describe()));
}

QTEST_GUILESS_MAIN(TestOverlay)
#include "tst_overlay.moc"
