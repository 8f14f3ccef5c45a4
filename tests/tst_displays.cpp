// Tellorin /s as the displays people use show it: a desktop scaled by Qt (as HiDPI laptops and KDE
// set it), larger text (Xft.dpi, which Qt reads as its font dpi), and an OpenGL 1.x driver without
// shaders or framebuffer objects (Mesa told to act as one). On each, the real program's screen must
// look as it does on a plain 96-dpi display with a full driver: the scene centred and covering the
// screen, every panel and the close-up in its place once, and the letters of the title and of the information
// panel exactly where they lie at 100 %, none cut at a panel's edge.

#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/XSession.h"

#include <QtTest>

namespace {
const QSize kScreen(1280, 720);
const int kWindowTimeoutMs = 30000;
const int kSceneTimeoutMs = 30000;

using Environment = QList<QPair<QString, QString>>;

// The saver's screen once its scene shows, on a private server of kScreen; what the program
// printed on standard error goes to errors.
SceneCheck runSaver(const Environment &environment, QByteArray &errors)
{
    XSession session;
    if (!session.startOneScreen(kScreen)) {
        errors = session.errorString().toUtf8();
        return SceneCheck();
    }
    const XDisplay &display = *session.display;
    SaverProcess saver(session.server.display());
    for (const auto &variable : environment)
        saver.setEnvironmentValue(variable.first, variable.second);
    const QRect screen(QPoint(0, 0), kScreen);
    QByteArray failure;
    SceneCheck check = SceneCheck::ofSaver(saver, display, screen, kWindowTimeoutMs, kSceneTimeoutMs, failure);
    if (display.viewableGeometriesOf(saver.pid()) != QList<QRect>{screen})
        check.darkShare = 0; // a window that does not cover the screen exactly is no scene
    errors = (failure.isEmpty() ? failure : failure + "; ") + saver.standardError();
    return check;
}
} // namespace

class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void looksAsAtOneHundredPercent_data();
    void looksAsAtOneHundredPercent();

private:
    SceneCheck plain; // on a 96-dpi display with the full driver
};

// The letters at 100 % lie inside their panels, the longest line clear of the right-hand edge.
void TestDisplays::initTestCase()
{
    QByteArray errors;
    plain = runSaver({}, errors);
    QVERIFY2(plain.looksRight(), qPrintable(plain.describe() + "; " + errors));
    const int infoWidth = (kScreen.height() * 41 / 100) * 8 / 10;
    QVERIFY2(!plain.infoText.isEmpty() && plain.infoText.right() < infoWidth - 8, qPrintable(plain.describe()));
    QVERIFY2(!plain.titleText.isEmpty(), qPrintable(plain.describe()));
}

void TestDisplays::looksAsAtOneHundredPercent_data()
{
    QTest::addColumn<Environment>("environment");
    const QString scale = QStringLiteral("QT_SCALE_FACTOR");
    const QString dpi = QStringLiteral("QT_FONT_DPI");

    QTest::newRow("desktop scaled to 150 %") << Environment{{scale, "1.5"}};
    QTest::newRow("desktop scaled to 200 %") << Environment{{scale, "2"}};
    QTest::newRow("text at 120 dpi") << Environment{{dpi, "120"}};
    QTest::newRow("text at 144 dpi") << Environment{{dpi, "144"}};
    QTest::newRow("text at 192 dpi") << Environment{{dpi, "192"}};
    QTest::newRow("scaled to 200 % with text at 144 dpi") << Environment{{scale, "2"}, {dpi, "144"}};
    QTest::newRow("OpenGL 1.1 without shaders")
        << Environment{{"MESA_GL_VERSION_OVERRIDE", TELLORIN_GL1_VERSION},
                       {"MESA_EXTENSION_OVERRIDE", TELLORIN_GL1_EXTENSIONS}};
}

void TestDisplays::looksAsAtOneHundredPercent()
{
    QFETCH(Environment, environment);

    QByteArray errors;
    const SceneCheck check = runSaver(environment, errors);
    QVERIFY2(check.showsCloseUp(), qPrintable(check.describe() + "; " + errors));
    QVERIFY2(check.lettersAsIn(plain),
             qPrintable(QStringLiteral("%1; at 100 %: %2").arg(check.describe(), plain.describe())));
    // Qt's OpenGL paint engine, had it been used, complains of every shader it cannot make.
    QVERIFY2(!errors.contains("shader") && !errors.contains("QOpenGL"), errors.constData());
}

QTEST_GUILESS_MAIN(TestDisplays)
#include "tst_displays.moc"
