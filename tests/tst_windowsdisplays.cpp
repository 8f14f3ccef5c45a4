// Tellorin.scr /s under Wine on the displays Windows users have: text at 125, 150 and 200 % (the
// system's LogPixels, which a Qt 5 program, being DPI-aware, takes as its font dpi) and an OpenGL
// 1.x driver without shaders (Wine's OpenGL is Mesa's, which is told to act as one). On each, the
// screen must look as on a plain 96-dpi display: the scene, every panel and the close-up in place,
// and the letters of the title and of the information panel exactly where they lie at 100 %.
//
// On OpenGL 1.1 Wine's Direct3D 9, which Qt asks for the graphics card's name when it makes an
// OpenGL window, crashes in its own start-up: Wine draws Direct3D with the same Mesa, told to act
// as OpenGL 1.1. Windows' Direct3D has a driver of its own, so that run goes without it.

#include "harness/SaverProcess.h"
#include "harness/SceneCheck.h"
#include "harness/WindowTimeout.h"
#include "harness/WineSession.h"

#include <QtTest>

namespace {
const int kSceneTimeoutMs = 60000;

using Environment = QList<QPair<QString, QString>>;

// The saver's screen once its scene shows, in a fresh prefix whose text size is dpi, without
// the Wine libraries named in disabled; what went wrong, if anything, goes to errors.
SceneCheck runSaver(int dpi, const Environment &environment, const QStringList &disabled, QByteArray &errors)
{
    WineSession session;
    if (!session.start()) {
        errors = session.errorString().toUtf8();
        return SceneCheck();
    }
    const WinePrefix &wine = *session.wine;
    // Where Windows keeps the text size that its display settings choose.
    const QByteArray set = wine.run(QStringLiteral("reg"),
                                    {"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                     "REG_DWORD", "/d", QString::number(dpi), "/f"});
    if (set.isEmpty()) {
        errors = "the text size could not be set";
        return SceneCheck();
    }
    SaverProcess saver(session.server.display(), windowsProgram(QStringLiteral("Tellorin.scr")));
    wine.prepare(saver, disabled);
    for (const auto &variable : environment)
        saver.setEnvironmentValue(variable.first, variable.second);
    const SceneCheck check = SceneCheck::ofSaver(saver, *session.display, session.server.screens().constFirst(),
                                                 kWindowTimeoutMs, kSceneTimeoutMs, errors);
    if (!saver.isRunning())
        errors += "; the saver ended";
    if (!errors.isEmpty())
        errors += ": " + saver.standardError();
    return check;
}
} // namespace

class TestWindowsDisplays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void looksAsAtOneHundredPercent_data();
    void looksAsAtOneHundredPercent();

private:
    SceneCheck plain; // at 96 dpi with the full driver
};

void TestWindowsDisplays::initTestCase()
{
    QByteArray errors;
    plain = runSaver(96, {}, {}, errors);
    QVERIFY2(errors.isEmpty() && plain.looksRight(), qPrintable(plain.describe() + "; " + errors));
    QVERIFY2(!plain.infoText.isEmpty() && !plain.titleText.isEmpty(), qPrintable(plain.describe()));
}

void TestWindowsDisplays::looksAsAtOneHundredPercent_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("text at 125 %") << 120 << Environment{} << QStringList();
    QTest::newRow("text at 150 %") << 144 << Environment{} << QStringList();
    QTest::newRow("text at 200 %") << 192 << Environment{} << QStringList();
    QTest::newRow("OpenGL 1.1 without shaders")
        << 96
        << Environment{{"MESA_GL_VERSION_OVERRIDE", TELLORIN_GL1_VERSION},
                       {"MESA_EXTENSION_OVERRIDE", TELLORIN_GL1_EXTENSIONS}}
        << QStringList{"d3d9"};
}

void TestWindowsDisplays::looksAsAtOneHundredPercent()
{
    QFETCH(int, dpi);
    QFETCH(Environment, environment);
    QFETCH(QStringList, disabled);

    QByteArray errors;
    const SceneCheck check = runSaver(dpi, environment, disabled, errors);
    QVERIFY2(errors.isEmpty() && check.showsCloseUp(),
             qPrintable(check.describe() + "; " + errors));
    QVERIFY2(check.lettersAsIn(plain),
             qPrintable(QStringLiteral("%1; at 100 %: %2").arg(check.describe(), plain.describe())));
}

QTEST_GUILESS_MAIN(TestWindowsDisplays)
#include "tst_windowsdisplays.moc"
