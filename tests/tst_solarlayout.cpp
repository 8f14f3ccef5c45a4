// Where the main view places its panels and close-up view, and how large it sets their texts,
// for a full-HD screen, a small one and a view too small for anything: every figure below is
// worked out by hand from the proportions, rounded down.

#include "views/QtSolarLayout.h"

#include <QtTest>

class tst_solarlayout : public QObject
{
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void sizesText_data();
    void sizesText();
};

void tst_solarlayout::places_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("title");
    QTest::addColumn<QRect>("info");
    QTest::addColumn<QRect>("time");
    QTest::addColumn<QRect>("closeUp");

    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(672, 27, 576, 72) << QRect(48, 27, 353, 442)
                               << QRect(528, 993, 864, 60) << QRect(1419, 27, 453, 378);
    QTest::newRow("640x480") << QSize(640, 480) << QRect(224, 12, 192, 32) << QRect(16, 12, 156, 196)
                             << QRect(176, 442, 288, 26) << QRect(423, 12, 201, 168);
    QTest::newRow("20x10") << QSize(20, 10) << QRect(7, 0, 6, 0) << QRect(0, 0, 3, 4)
                           << QRect(5, 10, 9, 0) << QRect(17, 0, 3, 3);
}

void tst_solarlayout::places()
{
    QFETCH(QSize, view);
    const QtSolarLayout layout(view);
    QTEST(layout.title(), "title");
    QTEST(layout.info(), "info");
    QTEST(layout.time(), "time");
    QTEST(layout.closeUp(), "closeUp");
}

void tst_solarlayout::sizesText_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<int>("headingHeight");
    QTest::addColumn<int>("headingPointSize");
    QTest::addColumn<int>("infoTextPointSize");
    QTest::addColumn<int>("infoTextMargin");
    QTest::addColumn<int>("infoLineStep");
    QTest::addColumn<int>("infoGroupStep");

    QTest::newRow("1920x1080") << QSize(1920, 1080) << 86 << 33 << 16 << 17 << 30 << 44;
    QTest::newRow("640x480") << QSize(640, 480) << 38 << 15 << 7 << 7 << 13 << 19;
    // QFont refuses a size of no points and keeps its own, far too large for such a view.
    QTest::newRow("20x10") << QSize(20, 10) << 0 << 1 << 1 << 0 << 0 << 0;
}

void tst_solarlayout::sizesText()
{
    QFETCH(QSize, view);
    const QtSolarLayout layout(view);
    QTEST(layout.headingHeight(), "headingHeight");
    QTEST(layout.headingPointSize(), "headingPointSize");
    QTEST(layout.infoTextPointSize(), "infoTextPointSize");
    QTEST(layout.infoTextMargin(), "infoTextMargin");
    QTEST(layout.infoLineStep(), "infoLineStep");
    QTEST(layout.infoGroupStep(), "infoGroupStep");
}

QTEST_APPLESS_MAIN(tst_solarlayout)
#include "tst_solarlayout.moc"
