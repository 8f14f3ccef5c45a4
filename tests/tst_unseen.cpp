#include "harness/SaverProcess.h"
#include "harness/SettingsFlags.h"
#include "harness/UnseenBounds.h"
#include "harness/WindowTimeout.h"
#include "harness/XSession.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

namespace {
using namespace UnseenBounds;
const int kFrameTimeoutMs = 10000;
const int kFeaturedIntervalMs = 8000;
const int kPollMs = 20;
// Pixels of the information panel's text: another body's name and data change thousands (5368
// from the Earth to Mars), the sky moving behind the translucent panel about a hundred at the
// letters' edges.
const int kOtherText = 1000;

// The featured body changes every 8 s, in turn: long enough to see whether it stays put while
// the saver is covered for longer than that.
bool writeSettings(const QString &path)
{
    return SettingsStore::write(path, withFlags({Flag::Info, Flag::Planet, Flag::Time, Flag::Title},
                                                kFeaturedIntervalMs));
}

// Waits until more than a share of area differs from what shot showed there; the screen then,
// or a null image.
QImage waitForChange(const XDisplay &display, const QImage &shot, const QRect &area, int timeoutMs,
                     double share = 0.0)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QImage now = display.grabRoot();
        if (XDisplay::changedPixels(shot, now, area) > share * area.width() * area.height())
            return now;
        QTest::qWait(kPollMs);
    }
    return QImage();
}

// The panels' white text, composited at 0.6 over the scene, is light grey whatever lies behind
// it; their blue-green ground and the sky through it are darker in every channel.
bool isText(QRgb pixel)
{
    return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 130;
}

// Pixels of area that are text in one image and not in the other.
int textDifference(const QImage &a, const QImage &b, const QRect &area)
{
    int different = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            different += isText(a.pixel(x, y)) != isText(b.pixel(x, y));
    return different;
}

// Waits until the text of area differs from that in shot; the screen then, or a null image.
QImage waitForOtherText(const XDisplay &display, const QImage &shot, const QRect &area, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QImage now = display.grabRoot();
        if (textDifference(shot, now, area) > kOtherText)
            return now;
        QTest::qWait(kPollMs);
    }
    return QImage();
}

QString share(double value)
{
    return QString::number(value, 'f', 3);
}
} // namespace

// The real program while nobody can see it: it draws nothing and its scene stands still, at the
// cost of a poll, and it carries on once it shows again. Its processor time is read from
// outside, as the benchmark reads it.
class TestUnseen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saverCoveredStandsStill();
    void dialogMinimisedStandsStill();

private:
    QScopedPointer<XSession> session;
};

void TestUnseen::init()
{
    session.reset(new XSession);
    QVERIFY2(session->start(), qPrintable(session->errorString()));
}

void TestUnseen::cleanup()
{
    session.reset();
}

// Another window raised over the whole saver, for longer than the featured body's interval.
void TestUnseen::saverCoveredStandsStill()
{
    XDisplay &display = *session->display;
    SaverProcess saver(session->server.display());
    QVERIFY(writeSettings(saver.settingsPath()));
    QVERIFY2(saver.start({"/s"}), qPrintable(saver.errorString()));
    QVERIFY2(display.waitForWindows(saver.pid(), 1, kWindowTimeoutMs), saver.standardError().constData());
    const QRect screen(QPoint(0, 0), display.rootSize());
    const QRect info = QtSolarLayout(screen.size()).info();
    QVERIFY(!waitForChange(display, display.grabRoot(), screen, kWindowTimeoutMs).isNull());

    const double drawing = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(drawing > kLeastDrawingShare, qPrintable(share(drawing)));

    // Just after the featured body changed, most of its interval is still to run.
    const QImage featured = waitForOtherText(display, display.grabRoot(), info, 2 * kFeaturedIntervalMs);
    QVERIFY2(!featured.isNull(), "the featured body never changed");
    const quintptr cover = session->makeHost(screen);
    const QImage covered = display.grabRoot();
    QTest::qWait(kSettleMs);
    const double unseen = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(unseen < kMostUnseenShare, qPrintable(share(unseen) + " of a core under the cover, "
                                                   + share(drawing) + " before"));
    QTest::qWait(kFeaturedIntervalMs - kSettleMs - kMeasureMs + 1000);
    QVERIFY(saver.isRunning());

    display.destroyWindow(cover);
    // Most of the information panel changed: the view's first frame since the cover went.
    const QImage back = waitForChange(display, covered, info, kFrameTimeoutMs, 0.5);
    QVERIFY2(!back.isNull(), "no frame after the cover went");
    const int changed = textDifference(featured, back, info);
    QVERIFY2(changed <= kOtherText,
             qPrintable(QStringLiteral("%1 pixels of the information panel's text changed").arg(changed)));
    QVERIFY2(!waitForChange(display, back, screen, kFrameTimeoutMs).isNull(), "the scene stands still");
}

// The settings dialog unmapped, as a window manager minimises it, then mapped again.
void TestUnseen::dialogMinimisedStandsStill()
{
    XDisplay &display = *session->display;
    SaverProcess saver(session->server.display());
    QVERIFY(writeSettings(saver.settingsPath()));
    QVERIFY2(saver.start({}), qPrintable(saver.errorString()));
    const XDisplay::WindowInfo dialog = display.waitForSettledWindow(saver.pid(), kWindowTimeoutMs);
    QVERIFY2(dialog.id, saver.standardError().constData());

    const double drawing = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(drawing > kLeastDrawingShare / 4, qPrintable(share(drawing)));

    display.unmapWindow(dialog.id);
    const QImage hidden = display.grabRoot();
    QTest::qWait(kSettleMs);
    const double unseen = saver.cpuShareOver(kMeasureMs);
    QVERIFY2(unseen < kMostUnseenShare, qPrintable(share(unseen) + " of a core minimised, "
                                                   + share(drawing) + " before"));

    display.mapWindow(dialog.id);
    const QImage shown = waitForChange(display, hidden, dialog.geometry, kFrameTimeoutMs);
    QVERIFY2(!shown.isNull(), "the dialog did not come back");
    QVERIFY2(!waitForChange(display, shown, dialog.geometry, kFrameTimeoutMs).isNull(),
             "the preview stands still");
    QVERIFY(saver.isRunning());
}

QTEST_GUILESS_MAIN(TestUnseen)
#include "tst_unseen.moc"
