#include "app/LaunchMode.h"

#include <QtTest>

class TestLaunchMode : public QObject
{
    Q_OBJECT

private slots:
    void choosesMode_data();
    void choosesMode();
};

void TestLaunchMode::choosesMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quintptr>("host");

    const quintptr none = 0;
    QTest::newRow("no argument") << QStringList{} << int(LaunchMode::Settings) << none;
    QTest::newRow("/c") << QStringList{"/c"} << int(LaunchMode::Settings) << none;
    QTest::newRow("/C") << QStringList{"/C"} << int(LaunchMode::Settings) << none;
    QTest::newRow("/c:1234 ignores the owner") << QStringList{"/c:1234"} << int(LaunchMode::Settings) << none;
    QTest::newRow("xc: only the second character counts") << QStringList{"xc"} << int(LaunchMode::Settings) << none;
    QTest::newRow("/s") << QStringList{"/s"} << int(LaunchMode::Saver) << none;
    QTest::newRow("/S") << QStringList{"/S"} << int(LaunchMode::Saver) << none;
    QTest::newRow("/s with extra arguments") << QStringList{"/s", "99"} << int(LaunchMode::Saver) << none;
    QTest::newRow("/p 1234") << QStringList{"/p", "1234"} << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/P 1234") << QStringList{"/P", "1234"} << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/p 0x1A is not decimal") << QStringList{"/p", "0x1A"} << int(LaunchMode::Preview) << none;
    QTest::newRow("/p beyond 32 bits") << QStringList{"/p", "4294967296"} << int(LaunchMode::Preview) << none;
    QTest::newRow("/s:5 is a preview") << QStringList{"/s:5", "5"} << int(LaunchMode::Preview) << quintptr(5);
    QTest::newRow("/a is a preview") << QStringList{"/a", "77"} << int(LaunchMode::Preview) << quintptr(77);
    QTest::newRow("-x is a preview") << QStringList{"-x", "8"} << int(LaunchMode::Preview) << quintptr(8);
    QTest::newRow("empty first argument is a preview") << QStringList{"", "9"} << int(LaunchMode::Preview) << quintptr(9);
    QTest::newRow("one-character switch is a preview") << QStringList{"c", "10"} << int(LaunchMode::Preview) << quintptr(10);
    QTest::newRow("/p without a handle") << QStringList{"/p"} << int(LaunchMode::Usage) << none;
}

void TestLaunchMode::choosesMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(quintptr, host);

    arguments.prepend(QStringLiteral("Tellorin"));
    const LaunchMode mode = LaunchMode::fromArguments(arguments);
    QCOMPARE(int(mode.getKind()), kind);
    QCOMPARE(mode.getHost(), host);
}

QTEST_GUILESS_MAIN(TestLaunchMode)
#include "tst_launchmode.moc"
