// How far the panels and the close-up stand off their places over a view's life: still for the
// first minute, then a pixel at a time on one axis at a time, every edge moved on within minutes,
// and never so far that a panel leaves the view or comes onto another.

#include "views/PanelDrift.h"
#include "views/QtSolarLayout.h"

#include <QtTest>

#include <algorithm>

namespace {
const qint64 kStillMs = 60000;    // the first minute shows the panels at their places
const qint64 kSampleMs = 250;     // the drift is looked at this often
const qint64 kWatchedMs = 7200000; // two hours: many whole cycles of both axes
const qint64 kFewestMsBetweenSteps = 5000; // too slow to be seen moving
const qint64 kLongestStandMs = 180000;     // no edge stays on the same pixels longer

struct Sample
{
    qint64 ms;
    QPoint offset;
};

QVector<Sample> watched(const QSize &view)
{
    QVector<Sample> samples;
    for (qint64 ms = 0; ms <= kWatchedMs; ms += kSampleMs)
        samples.append({ms, PanelDrift::offsetAt(ms, view)});
    return samples;
}

QVector<QRect> laidOut(const QSize &view)
{
    const QtSolarLayout layout(view);
    return {layout.title(), layout.info(), layout.time(), layout.closeUp()};
}

QString at(const Sample &sample)
{
    return QString("at %1 ms: %2,%3").arg(sample.ms).arg(sample.offset.x()).arg(sample.offset.y());
}
} // namespace

class tst_paneldrift : public QObject
{
    Q_OBJECT

private slots:
    void stillForTheFirstMinute_data();
    void stillForTheFirstMinute();
    void stepsOnePixelNowAndThen_data();
    void stepsOnePixelNowAndThen();
    void everyEdgeMovesOnWithinMinutes_data();
    void everyEdgeMovesOnWithinMinutes();
    void panelsStayInsideApart_data();
    void panelsStayInsideApart();

private:
    void sizes();
};

// A preview's pane, the dialog's preview, screens 4:3, 16:9 and portrait.
void tst_paneldrift::sizes()
{
    QTest::addColumn<QSize>("view");
    for (const QSize &view : {QSize(152, 112), QSize(640, 480), QSize(1024, 768), QSize(1920, 1080), QSize(768, 1024)})
        QTest::newRow(qPrintable(QString("%1x%2").arg(view.width()).arg(view.height()))) << view;
}

void tst_paneldrift::stillForTheFirstMinute_data() { sizes(); }

void tst_paneldrift::stillForTheFirstMinute()
{
    QFETCH(QSize, view);
    for (qint64 ms = 0; ms < kStillMs; ms += kSampleMs)
        QCOMPARE(PanelDrift::offsetAt(ms, view), QPoint());
    QCOMPARE(PanelDrift::offsetAt(kStillMs - 1, view), QPoint());
    const QVector<Sample> samples = watched(view);
    QVERIFY(std::any_of(samples.cbegin(), samples.cend(), [](const Sample &s) { return !s.offset.isNull(); }));
}

// One axis at a time, one pixel at a time, and seconds apart.
void tst_paneldrift::stepsOnePixelNowAndThen_data() { sizes(); }

void tst_paneldrift::stepsOnePixelNowAndThen()
{
    QFETCH(QSize, view);
    const QVector<Sample> samples = watched(view);
    qint64 lastStep = -kFewestMsBetweenSteps;
    int steps = 0;
    for (int i = 1; i < samples.size(); ++i) {
        const QPoint step = samples.at(i).offset - samples.at(i - 1).offset;
        if (step.isNull())
            continue;
        QVERIFY2(step.manhattanLength() == 1, qPrintable(at(samples.at(i - 1)) + ", then " + at(samples.at(i))));
        QVERIFY2(samples.at(i).ms - lastStep >= kFewestMsBetweenSteps,
                 qPrintable(QString("a step at %1 ms, the one before at %2 ms").arg(samples.at(i).ms).arg(lastStep)));
        lastStep = samples.at(i).ms;
        ++steps;
    }
    QVERIFY2(steps >= kWatchedMs / kLongestStandMs, qPrintable(QString("%1 steps in two hours").arg(steps)));
}

// Each axis goes both ways from the panels' places and never stands still for long, at its ends
// as anywhere else: each vertical edge and each horizontal one moves on within minutes.
void tst_paneldrift::everyEdgeMovesOnWithinMinutes_data() { sizes(); }

void tst_paneldrift::everyEdgeMovesOnWithinMinutes()
{
    QFETCH(QSize, view);
    const QVector<Sample> samples = watched(view);
    for (int axis = 0; axis < 2; ++axis) {
        const auto coordinate = [axis](const Sample &s) { return axis == 0 ? s.offset.x() : s.offset.y(); };
        int least = 0;
        int most = 0;
        qint64 since = kStillMs; // when the axis took its value
        for (int i = 1; i < samples.size(); ++i) {
            const Sample &sample = samples.at(i);
            least = std::min(least, coordinate(sample));
            most = std::max(most, coordinate(sample));
            if (coordinate(sample) != coordinate(samples.at(i - 1)))
                since = sample.ms;
            QVERIFY2(sample.ms - since <= kLongestStandMs,
                     qPrintable(QString("axis %1 stood still from %2 ms to %3 ms").arg(axis).arg(since).arg(sample.ms)));
        }
        QVERIFY2(least < 0 && most > 0, qPrintable(QString("axis %1 from %2 to %3").arg(axis).arg(least).arg(most)));
    }
}

// At every offset the drift takes, every panel and the close-up lie wholly inside the view, and
// lie to each other as laid out: apart wherever the layout has them apart.
void tst_paneldrift::panelsStayInsideApart_data() { sizes(); }

void tst_paneldrift::panelsStayInsideApart()
{
    QFETCH(QSize, view);
    const QRect whole(QPoint(0, 0), view);
    const QVector<QRect> places = laidOut(view);
    QSet<QPair<int, int>> offsets;
    for (const Sample &sample : watched(view))
        offsets.insert(qMakePair(sample.offset.x(), sample.offset.y()));
    for (const auto &pair : qAsConst(offsets)) {
        const QPoint offset(pair.first, pair.second);
        for (int i = 0; i < places.size(); ++i) {
            const QRect moved = places.at(i).translated(offset);
            QVERIFY2(whole.contains(moved), qPrintable(QString("rectangle %1 off the view at %2,%3").arg(i).arg(offset.x()).arg(offset.y())));
            for (int j = i + 1; j < places.size(); ++j)
                QCOMPARE(moved.intersects(places.at(j).translated(offset)), places.at(i).intersects(places.at(j)));
        }
    }
}

QTEST_APPLESS_MAIN(tst_paneldrift)
#include "tst_paneldrift.moc"
