// Where the main view places its panels and close-up view, and how large it sets their texts:
// on the screens the layout was drawn for (4:3 to 16:9, and a preview pane) every figure worked
// out by hand from the proportions, rounded down, as it has always been; on a portrait screen
// and a 32:9 one the same, from the 4:3 box across the screen and the 2:1 span; and on every
// shape from 9:16 to 32:9, the panels against each other and the screen.

#include "views/QtSolarLayout.h"

#include <QtTest>

namespace {
// Why the layout of view does not fit it, or empty if it does: a panel empty or off the view, two
// panels over each other, a banner off the middle, the top corners' panels at different
// distances from their sides, the title too narrow for its letters (a half of its height high,
// "SOLAR SYSTEM" takes about four and a half heights), or the information panel's last line
// less than a margin above its bottom.
QString misfit(const QSize &view)
{
    const QtSolarLayout layout(view);
    const QList<QPair<const char *, QRect>> panels{
        {"title", layout.title()}, {"information", layout.info()}, {"time", layout.time()},
        {"close-up", layout.closeUp()}};
    const QRect screen(QPoint(0, 0), view);
    const auto box = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (int i = 0; i < panels.size(); ++i) {
        const QRect panel = panels.at(i).second;
        if (panel.isEmpty() || !screen.contains(panel))
            return QStringLiteral("the %1 at %2").arg(panels.at(i).first, box(panel));
        for (int j = i + 1; j < panels.size(); ++j) {
            if (panel.intersects(panels.at(j).second))
                return QStringLiteral("the %1 at %2 over the %3 at %4")
                    .arg(panels.at(i).first, box(panel), panels.at(j).first, box(panels.at(j).second));
        }
    }
    for (const QRect &banner : {layout.title(), layout.time()}) {
        if (qAbs(banner.left() - (screen.right() - banner.right())) > 1)
            return QStringLiteral("a banner off the middle at %1").arg(box(banner));
    }
    if (layout.info().left() != screen.right() - layout.closeUp().right())
        return QStringLiteral("the information at %1, the close-up at %2")
            .arg(box(layout.info()), box(layout.closeUp()));
    if (layout.title().width() < 6 * layout.title().height())
        return QStringLiteral("the title at %1").arg(box(layout.title()));
    const int lastBaseline = layout.headingHeight() + 8 * layout.infoLineStep() + 2 * layout.infoGroupStep();
    if (lastBaseline + layout.infoTextMargin() > layout.info().height())
        return QStringLiteral("the last line's baseline at %1 in the information at %2")
            .arg(lastBaseline).arg(box(layout.info()));
    return QString();
}
} // namespace

class tst_solarlayout : public QObject
{
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void sizesText_data();
    void sizesText();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void fitsEveryWidth_data();
    void fitsEveryWidth();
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
    QTest::newRow("1366x768") << QSize(1366, 768) << QRect(478, 19, 409, 51) << QRect(34, 19, 251, 314)
                              << QRect(376, 707, 614, 42) << QRect(1011, 19, 321, 268);
    QTest::newRow("1280x800") << QSize(1280, 800) << QRect(448, 20, 384, 53) << QRect(32, 20, 262, 328)
                              << QRect(352, 736, 576, 44) << QRect(912, 20, 336, 280);
    QTest::newRow("1024x768") << QSize(1024, 768) << QRect(358, 19, 307, 51) << QRect(25, 19, 251, 314)
                              << QRect(282, 707, 460, 42) << QRect(678, 19, 321, 268);
    QTest::newRow("640x480") << QSize(640, 480) << QRect(224, 12, 192, 32) << QRect(16, 12, 156, 196)
                             << QRect(176, 442, 288, 26) << QRect(423, 12, 201, 168);
    // Windows' preview pane.
    QTest::newRow("152x112") << QSize(152, 112) << QRect(53, 2, 45, 7) << QRect(3, 2, 36, 45)
                             << QRect(42, 104, 68, 6) << QRect(103, 2, 46, 39);
    QTest::newRow("20x10") << QSize(20, 10) << QRect(7, 0, 6, 0) << QRect(0, 0, 3, 4)
                           << QRect(5, 10, 9, 0) << QRect(17, 0, 3, 3);
    // A portrait screen: the top as on a 768x576 screen, the time at the bottom.
    QTest::newRow("768x1024") << QSize(768, 1024) << QRect(269, 14, 230, 38) << QRect(19, 14, 188, 236)
                              << QRect(211, 978, 345, 32) << QRect(508, 14, 241, 201);
    // 32:9: the banners and the side margins as on a 2880x1440 screen, the rest as on any 1440.
    QTest::newRow("5120x1440") << QSize(5120, 1440) << QRect(2128, 36, 864, 96) << QRect(72, 36, 472, 590)
                               << QRect(1912, 1324, 1296, 80) << QRect(4444, 36, 604, 504);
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
    QTest::newRow("1024x768") << QSize(1024, 768) << 61 << 24 << 11 << 12 << 21 << 31;
    QTest::newRow("640x480") << QSize(640, 480) << 38 << 15 << 7 << 7 << 13 << 19;
    // QFont refuses a size of no points and keeps its own, far too large for such a view.
    QTest::newRow("20x10") << QSize(20, 10) << 0 << 1 << 1 << 0 << 0 << 0;
    QTest::newRow("768x1024") << QSize(768, 1024) << 46 << 18 << 8 << 9 << 16 << 23;
    QTest::newRow("5120x1440") << QSize(5120, 1440) << 115 << 45 << 21 << 23 << 41 << 59;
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

// The screens people have, from a portrait phone-shaped monitor to a 32:9 one.
void tst_solarlayout::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("view");
    for (const QSize &view : {QSize(1080, 1920), QSize(768, 1024), QSize(600, 800), QSize(640, 480),
                              QSize(1024, 768), QSize(1280, 1024), QSize(1366, 768), QSize(1920, 1080),
                              QSize(2560, 1080), QSize(3440, 1440), QSize(5120, 1440), QSize(152, 112)})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(view.width()).arg(view.height()))) << view;
}

void tst_solarlayout::fitsTheScreen()
{
    QFETCH(QSize, view);
    QCOMPARE(misfit(view), QString());
}

// Every width from 9:16 to 32:9 at the height of each row, whatever the rounding makes of it.
void tst_solarlayout::fitsEveryWidth_data()
{
    QTest::addColumn<int>("height");
    for (const int height : {112, 480, 768, 1080, 1440, 2160})
        QTest::newRow(qPrintable(QString::number(height))) << height;
}

void tst_solarlayout::fitsEveryWidth()
{
    QFETCH(int, height);
    for (int width = (9 * height + 15) / 16; width <= (32 * height) / 9; ++width) {
        const QString wrong = misfit(QSize(width, height));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1x%2: %3").arg(width).arg(height).arg(wrong)));
    }
}

QTEST_APPLESS_MAIN(tst_solarlayout)
#include "tst_solarlayout.moc"
