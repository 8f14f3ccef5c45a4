/*
 * Turns command lines, together with the text of XSCREENSAVER_WINDOW, into LaunchMode objects and
 * compares what these report with tables of expected results. Most tests come as a pair: one
 * method fills a table, the other puts a program name before the row's arguments, calls
 * LaunchMode::fromArguments and checks one aspect of the answer, such as kind, host window or
 * settings. The settings tests lay the parsed switches over the shared constant kRead and compare
 * the whole set of values. The last test takes its switches from the hack's XML description
 * instead, so that the description and the parser cannot drift apart. No saver is started and no
 * window is opened.
 */
#include "app/LaunchMode.h"
#include "harness/HackDescription.h"
#include "harness/SettingsFlags.h"

#include <QtTest>

namespace {
// The settings file's values the switches go over: unlike the defaults, so that a switch that
// sets a flag to its default is seen too.
const SettingsStore::Values kRead = withFlags({Flag::Info, Flag::PlanetOrbit, Flag::Time}, 7000);

// The word of each flag's switches.
QString switchWord(Flag flag)
{
    // Indexed by the flag's number, so the words must stand in the order of Flag's enumerators,
    // and a new flag needs its word here.
    const char *const words[] = {"info", "close-up", "orbits", "random", "clock", "title"};
    return QString::fromLatin1(words[int(flag)]);
}
} // namespace

// The tables carry QList<Flag> as a meta type, which needs Flag to be known as one. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Flag)

class TestLaunchMode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: the one ending in _data runs first and fills the table,
    // then its partner runs once for each row. Renaming one of a pair alone leaves the partner
    // without rows.
    void choosesMode_data();
    void choosesMode();
    void followsHost_data();
    void followsHost();
    void keepsHandleAsWritten_data();
    void keepsHandleAsWritten();
    void appliesSettings_data();
    void appliesSettings();
    // Has no table: it loops over the description's settings itself, so its first failed check
    // ends the whole test, where a table would go on with the next row.
    void takesWhatItsDescriptionWrites();
};

// The rows stream their values in the order of the columns, and each value must have exactly its
// column's type. A plain literal such as "0x600008" fits a QString column because Qt Test stores
// it as one.
void TestLaunchMode::choosesMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("hackWindow"); // $XSCREENSAVER_WINDOW, empty when not set
    // The kind travels as an int, so the enumeration needs no meta type of its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<quintptr>("host");

    // Typed, because a bare 0 would be an int and not fit the column. The value serves both modes
    // without a host and previews whose handle cannot be read, so a row says something only
    // together with its kind.
    const quintptr none = 0;
    const QString unset;
    // The first rows follow the Windows convention for screen savers: /c or nothing for the
    // settings, /s to run, /p with a window handle for the preview. A dash does as well as a
    // slash, and the letter may be in either case.
    QTest::newRow("no argument") << QStringList{} << unset << int(LaunchMode::Settings) << none;
    QTest::newRow("/c") << QStringList{"/c"} << unset << int(LaunchMode::Settings) << none;
    QTest::newRow("/C") << QStringList{"/C"} << unset << int(LaunchMode::Settings) << none;
    // The number after /c is accepted but not reported: the host stays 0, as it does for the form
    // with a space below.
    QTest::newRow("/c:1234 ignores the owner") << QStringList{"/c:1234"} << unset << int(LaunchMode::Settings) << none;
    QTest::newRow("-c") << QStringList{"-c"} << unset << int(LaunchMode::Settings) << none;
    QTest::newRow("-C:1234") << QStringList{"-C:1234"} << unset << int(LaunchMode::Settings) << none;
    QTest::newRow("/c 1234 ignores the owner") << QStringList{"/c", "1234"} << unset << int(LaunchMode::Settings) << none;
    // The letter counts only right after a single slash or dash: neither a word ending in c nor a
    // doubled dash opens the settings.
    QTest::newRow("xc is no switch") << QStringList{"xc"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--c is an unknown switch") << QStringList{"--c"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/s") << QStringList{"/s"} << unset << int(LaunchMode::Saver) << none;
    QTest::newRow("/S") << QStringList{"/S"} << unset << int(LaunchMode::Saver) << none;
    QTest::newRow("/s with extra arguments") << QStringList{"/s", "99"} << unset << int(LaunchMode::Saver) << none;
    QTest::newRow("-s") << QStringList{"-s"} << unset << int(LaunchMode::Saver) << none;
    QTest::newRow("-S") << QStringList{"-S"} << unset << int(LaunchMode::Saver) << none;
    // The variable may be inherited from the surroundings; with /s it must not turn a full run
    // into a preview.
    QTest::newRow("/s with XSCREENSAVER_WINDOW set") << QStringList{"/s"} << "0x600008" << int(LaunchMode::Saver) << none;
    // The handle may be the next argument or follow a colon in the same one; the rows below expect
    // the same host from both forms.
    QTest::newRow("/p 1234") << QStringList{"/p", "1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/P 1234") << QStringList{"/P", "1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("-p 1234") << QStringList{"-p", "1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/p:1234") << QStringList{"/p:1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/P:1234") << QStringList{"/P:1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("-p:1234") << QStringList{"-p:1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("/p:1234 before another argument") << QStringList{"/p:1234", "99"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    // The 0x prefix selects base 16, so 0x1A is window 26.
    QTest::newRow("/p 0x1A in hex, as X11 prints ids") << QStringList{"/p", "0x1A"} << unset << int(LaunchMode::Preview) << quintptr(0x1A);
    QTest::newRow("/p:0X200001 in hex") << QStringList{"/p:0X200001"} << unset << int(LaunchMode::Preview) << quintptr(0x200001);
    // A handle that is there but cannot be read still asks for a preview, with host 0. That
    // differs from a missing handle, which gives Usage further down.
    QTest::newRow("/p 0xZZ is not hex") << QStringList{"/p", "0xZZ"} << unset << int(LaunchMode::Preview) << none;
    // Leading zeros do not mean octal: 0012 is 12, where base 8 would make it 10.
    QTest::newRow("/p 0012 stays decimal") << QStringList{"/p", "0012"} << unset << int(LaunchMode::Preview) << quintptr(12);
    // A handle written as a signed 32-bit number keeps its bit pattern: -1 becomes 2^32 - 1 =
    // 4294967295, not a value sign-extended to 64 bits.
    QTest::newRow("/p -1") << QStringList{"/p", "-1"} << unset << int(LaunchMode::Preview) << quintptr(4294967295u);
    QTest::newRow("/p abc") << QStringList{"/p", "abc"} << unset << int(LaunchMode::Preview) << none;
    // 4294967296 is 2^32, the first number that 32 bits cannot hold. The line still counts as a
    // preview, with host 0.
    QTest::newRow("/p beyond 32 bits") << QStringList{"/p", "4294967296"} << unset << int(LaunchMode::Preview) << none;
    QTest::newRow("/p ignores XSCREENSAVER_WINDOW") << QStringList{"/p", "1234"} << "0x600008" << int(LaunchMode::Preview) << quintptr(1234);
    // A number after a switch the program does not know is no window handle.
    QTest::newRow("/s:5 is an unknown switch") << QStringList{"/s:5", "5"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/ss is an unknown switch") << QStringList{"/ss"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/a 123 is an unknown switch") << QStringList{"/a", "123"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("-x 8 is an unknown switch") << QStringList{"-x", "8"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/pp 9 is an unknown switch") << QStringList{"/pp", "9"} << unset << int(LaunchMode::Usage) << none;
    // Of the characters that could join a handle to /p, the dash is not accepted; the colon is.
    QTest::newRow("/p-9 is an unknown switch") << QStringList{"/p-9"} << unset << int(LaunchMode::Usage) << none;
    // An empty argument is not the same as no argument: the latter opens the settings, this one is
    // a mistake. The 9 after it must not be picked up as a handle.
    QTest::newRow("an empty first argument is no switch") << QStringList{"", "9"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("a lone slash is no switch") << QStringList{"/", "9"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("c 10 is no switch") << QStringList{"c", "10"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("p 10 is no switch") << QStringList{"p", "10"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--help") << QStringList{"--help"} << unset << int(LaunchMode::Help) << none;
    QTest::newRow("-h") << QStringList{"-h"} << unset << int(LaunchMode::Help) << none;
    QTest::newRow("/?") << QStringList{"/?"} << unset << int(LaunchMode::Help) << none;
    // The first argument decides here, so the /s after it does not start the saver; the row with
    // /s before --help shows the reverse.
    QTest::newRow("--help with more arguments") << QStringList{"--help", "/s"} << unset << int(LaunchMode::Help) << none;
    QTest::newRow("--version") << QStringList{"--version"} << unset << int(LaunchMode::Version) << none;
    // Long switches are matched in the case they are written in, unlike the single letters c, s
    // and p.
    QTest::newRow("--HELP is an unknown switch") << QStringList{"--HELP"} << unset << int(LaunchMode::Usage) << none;
    // Help has its own spellings, -h and /?, and the slash and dash are not interchangeable for
    // it.
    QTest::newRow("/h is an unknown switch") << QStringList{"/h"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--verbose is an unknown switch") << QStringList{"--verbose"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/s --help runs the saver") << QStringList{"/s", "--help"} << unset << int(LaunchMode::Saver) << none;
    // Without any handle there is nothing to draw into, so the answer is Usage and not a preview
    // with host 0.
    QTest::newRow("/p without a handle") << QStringList{"/p"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/p: without a handle") << QStringList{"/p:"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("/p with an empty handle") << QStringList{"/p", ""} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--xscreensaver-add") << QStringList{"--xscreensaver-add"} << unset << int(LaunchMode::XScreenSaverAdd) << none;
    // --select changes the kind only after --xscreensaver-add; after --xscreensaver-remove it is a
    // mistake, as a row below shows.
    QTest::newRow("--xscreensaver-add --select") << QStringList{"--xscreensaver-add", "--select"} << unset << int(LaunchMode::XScreenSaverSelect) << none;
    QTest::newRow("--xscreensaver-remove") << QStringList{"--xscreensaver-remove"} << unset << int(LaunchMode::XScreenSaverRemove) << none;
    QTest::newRow("--xscreensaver-add with another switch") << QStringList{"--xscreensaver-add", "--root"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--xscreensaver-remove --select") << QStringList{"--xscreensaver-remove", "--select"} << unset << int(LaunchMode::Usage) << none;
    QTest::newRow("--xscreensaver-other is an unknown switch") << QStringList{"--xscreensaver-other", "12"} << unset << int(LaunchMode::Usage) << none;
    // /p does not fall back on the variable. The switches of a hack do, as the next rows show.
    QTest::newRow("/p without a handle ignores XSCREENSAVER_WINDOW") << QStringList{"/p"} << "0x600008" << int(LaunchMode::Usage) << none;

    // As XScreenSaver's daemon starts a hack.
    QTest::newRow("--root, XSCREENSAVER_WINDOW in hex") << QStringList{"--root"} << "0x600008" << int(LaunchMode::Preview) << quintptr(0x600008);
    // Hack switches are accepted with one dash or two.
    QTest::newRow("-root, XSCREENSAVER_WINDOW in hex") << QStringList{"-root"} << "0x600008" << int(LaunchMode::Preview) << quintptr(0x600008);
    // 6291464 is 0x600008 in decimal, so this row names the same window as the two above.
    QTest::newRow("--root, XSCREENSAVER_WINDOW in decimal") << QStringList{"--root"} << "6291464" << int(LaunchMode::Preview) << quintptr(6291464);
    // A variable that is set but unreadable still gives a preview with host 0, while an unset one,
    // in the next row, gives Usage.
    QTest::newRow("--root, XSCREENSAVER_WINDOW not a number") << QStringList{"--root"} << "window" << int(LaunchMode::Preview) << none;
    QTest::newRow("--root without XSCREENSAVER_WINDOW") << QStringList{"--root"} << unset << int(LaunchMode::Usage) << none;
    // A handle on the command line goes before the variable, so 1234 wins over 0x600008.
    QTest::newRow("--root 1234 as any preview switch") << QStringList{"--root", "1234"} << "0x600008" << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("--root 0x1A as any preview switch") << QStringList{"--root", "0x1A"} << unset << int(LaunchMode::Preview) << quintptr(0x1A);
    QTest::newRow("--ROOT is not the hack switch") << QStringList{"--ROOT"} << "0x600008" << int(LaunchMode::Usage) << none;

    // As XScreenSaver's settings program starts a hack in its preview pane.
    QTest::newRow("--window-id in hex") << QStringList{"--window-id", "0x400C9C"} << unset << int(LaunchMode::Preview) << quintptr(0x400C9C);
    QTest::newRow("-window-id in hex") << QStringList{"-window-id", "0x400C9C"} << unset << int(LaunchMode::Preview) << quintptr(0x400C9C);
    QTest::newRow("--window-id in hex, 0X and lower-case digits") << QStringList{"--window-id", "0X400c9c"} << unset << int(LaunchMode::Preview) << quintptr(0x400C9C);
    QTest::newRow("--window-id in decimal") << QStringList{"--window-id", "1234"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    QTest::newRow("--window-id not hex") << QStringList{"--window-id", "0xZZ"} << unset << int(LaunchMode::Preview) << none;
    // 0x100000000 is 2^32 again: the 32-bit limit holds for hex as for decimal.
    QTest::newRow("--window-id beyond 32 bits") << QStringList{"--window-id", "0x100000000"} << unset << int(LaunchMode::Preview) << none;
    // Two different windows, 16 and 32, so the row shows which source was used and not merely that
    // one was.
    QTest::newRow("--window-id before XSCREENSAVER_WINDOW") << QStringList{"--window-id", "0x10"} << "0x20" << int(LaunchMode::Preview) << quintptr(0x10);
    QTest::newRow("--root --window-id, the settings program's command") << QStringList{"--root", "--window-id", "0x400C9C"} << "0x400C9C" << int(LaunchMode::Preview) << quintptr(0x400C9C);
    QTest::newRow("-root -window-id before XSCREENSAVER_WINDOW") << QStringList{"-root", "-window-id", "0x10"} << "0x20" << int(LaunchMode::Preview) << quintptr(0x10);
    // A --window-id that lacks its handle is no mistake as long as the variable can supply one,
    // here 0x30 = 48. With neither, the last row of this group expects Usage.
    QTest::newRow("--window-id without a handle, XSCREENSAVER_WINDOW") << QStringList{"--window-id"} << "0x30" << int(LaunchMode::Preview) << quintptr(0x30);
    QTest::newRow("--root --window-id without a handle, XSCREENSAVER_WINDOW") << QStringList{"--root", "--window-id"} << "0x30" << int(LaunchMode::Preview) << quintptr(0x30);
    QTest::newRow("--window-id without either") << QStringList{"--window-id"} << unset << int(LaunchMode::Usage) << none;

    // Settings switches on a hack's line, and mistakes in them.
    QTest::newRow("--root --no-title") << QStringList{"--root", "--no-title"} << "0x600008" << int(LaunchMode::Preview) << quintptr(0x600008);
    // The handle has to be told apart from the settings after it: 1234 is the host, --no-title a
    // setting.
    QTest::newRow("--root 1234 --no-title") << QStringList{"--root", "1234", "--no-title"} << unset << int(LaunchMode::Preview) << quintptr(1234);
    // Settings may stand between --root and --window-id, and the 5 belongs to --interval, so it
    // must not be read as a handle.
    QTest::newRow("the settings program's command with a setting") << QStringList{"--root", "--no-title", "--interval", "5", "--window-id", "0x400C9C"} << "0x400C9C" << int(LaunchMode::Preview) << quintptr(0x400C9C);
    QTest::newRow("a setting first, then --root") << QStringList{"--no-title", "--root"} << "0x600008" << int(LaunchMode::Preview) << quintptr(0x600008);
    // A setting without --root or --window-id is enough for a preview if the variable names a
    // window; without one the next row expects Usage.
    QTest::newRow("a setting alone, XSCREENSAVER_WINDOW") << QStringList{"--interval", "5"} << "0x600008" << int(LaunchMode::Preview) << quintptr(0x600008);
    QTest::newRow("a setting alone, no window") << QStringList{"--no-title"} << unset << int(LaunchMode::Usage) << none;
    // The word after --window-id is a switch, so it is not consumed as a handle: the host comes
    // from the variable, 0x30, and the mode is still Preview.
    QTest::newRow("--window-id then a setting, no handle") << QStringList{"--window-id", "--no-title"} << "0x30" << int(LaunchMode::Preview) << quintptr(0x30);
    // From here on a valid window is given each time, so Usage can come only from the mistake in
    // the setting.
    QTest::newRow("--root --interval without seconds") << QStringList{"--root", "--interval"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --interval= without seconds") << QStringList{"--root", "--interval="} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --interval abc") << QStringList{"--root", "--interval", "abc"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --interval 2,5, a comma") << QStringList{"--root", "--interval", "2,5"} << "0x600008" << int(LaunchMode::Usage) << none;
    // Common text-to-number conversions accept inf as a floating-point value; as an interval it
    // has to be refused.
    QTest::newRow("--root --interval inf") << QStringList{"--root", "--interval", "inf"} << "0x600008" << int(LaunchMode::Usage) << none;
    // Hex is for window handles only; an interval has to be decimal.
    QTest::newRow("--root --interval=0x10") << QStringList{"--root", "--interval=0x10"} << "0x600008" << int(LaunchMode::Usage) << none;
    // Intervals are kept as an int in milliseconds: 2147484 s would be 2147484000, above the
    // largest 32-bit int, 2147483647. One second less, 2147483000, would still fit.
    QTest::newRow("--root --interval too long to count") << QStringList{"--root", "--interval", "2147484"} << "0x600008" << int(LaunchMode::Usage) << none;
    // A following switch is not taken as the number of seconds, although a negative number is:
    // appliesSettings_data has a row with -3.
    QTest::newRow("--root --interval followed by a switch") << QStringList{"--root", "--interval", "--no-title"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --no-bogus") << QStringList{"--root", "--no-bogus"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --notitle") << QStringList{"--root", "--notitle"} << "0x600008" << int(LaunchMode::Usage) << none;
    // The prefix no- is taken off once, so what remains here, no-title, names no flag.
    QTest::newRow("--root --no-no-title") << QStringList{"--root", "--no-no-title"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --Title, letter case as written") << QStringList{"--root", "--Title"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --title=no") << QStringList{"--root", "--title=no"} << "0x600008" << int(LaunchMode::Usage) << none;
    // Stray words are refused on a hack's line, whereas /s above tolerates an extra argument.
    QTest::newRow("--root --no-title and a stray word") << QStringList{"--root", "--no-title", "extra"} << "0x600008" << int(LaunchMode::Usage) << none;
    QTest::newRow("--root --verbose") << QStringList{"--root", "--verbose"} << "0x600008" << int(LaunchMode::Usage) << none;
}

void TestLaunchMode::choosesMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, hackWindow);
    QFETCH(int, kind);
    QFETCH(quintptr, host);

    // The tables leave out the program's name, but fromArguments expects it first, as in main's
    // argument list. QFETCH gives a local copy, so the row itself is not changed.
    arguments.prepend(QStringLiteral("Tellorin"));
    const LaunchMode mode = LaunchMode::fromArguments(arguments, hackWindow);
    // The kind is compared first because a failed QCOMPARE leaves the method: a wrongly chosen
    // mode is then reported as such, not as a wrong host.
    QCOMPARE(int(mode.getKind()), kind);
    QCOMPARE(mode.getHost(), host);
}

// The kind cannot tell these cases apart, since /p and --root both give Preview. The rows pin down
// that the switch decides.
void TestLaunchMode::followsHost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("hackWindow"); // $XSCREENSAVER_WINDOW, empty when not set
    QTest::addColumn<bool>("followHost");

    // Windows' preview keeps its first size; a daemon's window changes with its screen.
    QTest::newRow("/p") << QStringList{"/p", "1234"} << QString() << false;
    // The variable being set does not make a /p preview follow its host.
    QTest::newRow("/p beside XSCREENSAVER_WINDOW") << QStringList{"/p", "1234"} << "0x600008" << false;
    QTest::newRow("--root") << QStringList{"--root"} << "0x600008" << true;
    // The reverse case: the handle is on the line and the variable is unset, yet --root still
    // follows the host.
    QTest::newRow("--root 1234") << QStringList{"--root", "1234"} << QString() << true;
    QTest::newRow("--window-id") << QStringList{"--window-id", "0x400C9C"} << QString() << true;
    QTest::newRow("the settings program's command") << QStringList{"--root", "--window-id", "0x400C9C"} << "0x400C9C" << true;
    QTest::newRow("/s") << QStringList{"/s"} << QString() << false;
}

void TestLaunchMode::followsHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, hackWindow);
    QFETCH(bool, followHost);

    arguments.prepend(QStringLiteral("Tellorin"));
    QCOMPARE(LaunchMode::fromArguments(arguments, hackWindow).getFollowHost(), followHost);
}

// Several rows repeat handles from choosesMode_data whose number differs from their text: -1 is
// read as 4294967295, abc as 0 and 0012 as 12, while the text has to come back unchanged.
void TestLaunchMode::keepsHandleAsWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("hackWindow"); // $XSCREENSAVER_WINDOW, empty when not set
    QTest::addColumn<QString>("written");

    QTest::newRow("/p 1234") << QStringList{"/p", "1234"} << QString() << "1234";
    // The text starts after the colon; the switch itself is not part of it.
    QTest::newRow("/p:1234") << QStringList{"/p:1234"} << QString() << "1234";
    QTest::newRow("/p -1") << QStringList{"/p", "-1"} << QString() << "-1";
    QTest::newRow("/p abc") << QStringList{"/p", "abc"} << QString() << "abc";
    QTest::newRow("/p:0x200001") << QStringList{"/p:0x200001"} << QString() << "0x200001";
    QTest::newRow("/p 0012") << QStringList{"/p", "0012"} << QString() << "0012";
    QTest::newRow("/p 4294967296") << QStringList{"/p", "4294967296"} << QString() << "4294967296";
    QTest::newRow("--window-id 0x400c9c") << QStringList{"--window-id", "0x400c9c"} << QString() << "0x400c9c";
    // When the handle comes from the variable, its text is what must be reported.
    QTest::newRow("--root, XSCREENSAVER_WINDOW") << QStringList{"--root"} << "6291464" << "6291464";
    QTest::newRow("--root, XSCREENSAVER_WINDOW not a number") << QStringList{"--root"} << "window" << "window";
}

// What the user wrote, for the line that says it names no window: not the number it was read as.
void TestLaunchMode::keepsHandleAsWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, hackWindow);
    QFETCH(QString, written);

    arguments.prepend(QStringLiteral("Tellorin"));
    QCOMPARE(LaunchMode::fromArguments(arguments, hackWindow).getHostText(), written);
}

void TestLaunchMode::appliesSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<Flag>>("on"); // the flags on after the switches, every other off
    QTest::addColumn<int>("interval");   // [ms] after the switches

    // Must hold the same flags as kRead, and the 7000 in the rows is kRead's interval: change them
    // together, or rows that expect the file's values fail.
    const QList<Flag> read{Flag::Info, Flag::PlanetOrbit, Flag::Time};
    QTest::newRow("--root keeps the file's") << QStringList{"--root"} << read << 7000;
    QTest::newRow("the settings program's command keeps the file's") << QStringList{"--root", "--window-id", "0x10"} << read << 7000;
    // Three rows for each flag, so a flag added to everyFlag() is covered once switchWord knows
    // its word.
    for (Flag flag : everyFlag()) {
        const QString word = switchWord(flag);
        QList<Flag> on = read;
        // Removing before appending leaves the flag in the list once, whether or not it was on.
        // For Info, on becomes PlanetOrbit and Time, and onWith those two and Info. For Title
        // nothing is removed, so on equals read.
        on.removeAll(flag);
        QList<Flag> onWith = on;
        onWith.append(flag);
        QTest::addRow("--no-%s", qPrintable(word)) << QStringList{"--root", "--no-" + word} << on << 7000;
        QTest::addRow("--%s", qPrintable(word)) << QStringList{"--root", "--" + word} << onWith << 7000;
        QTest::addRow("-no-%s, one dash", qPrintable(word)) << QStringList{"-root", "-no-" + word} << on << 7000;
    }
    QTest::newRow("every flag off") << QStringList{"--root", "--no-info", "--no-close-up", "--no-orbits", "--no-random", "--no-clock", "--no-title"} << QList<Flag>() << 7000;
    // The flags come before --root here, so the row also shows that their place on the line does
    // not matter.
    QTest::newRow("every flag on") << QStringList{"--info", "--close-up", "--orbits", "--random", "--clock", "--title", "--root"} << everyFlag() << 7000;
    // Both flags end where they began: title goes on and then off, info off and then on, which
    // leaves the file's flags. Taking the first word instead would swap both.
    QTest::newRow("the last word on a flag counts") << QStringList{"--root", "--title", "--no-title", "--no-info", "--info"} << read << 7000;
    // Seconds on the line, milliseconds in the values: 5 becomes 5000. The form with an equals
    // sign has to give the same.
    QTest::newRow("--interval 5") << QStringList{"--root", "--interval", "5"} << read << 5000;
    QTest::newRow("--interval=5") << QStringList{"--root", "--interval=5"} << read << 5000;
    QTest::newRow("-interval 25") << QStringList{"-root", "-interval", "25"} << read << 25000;
    QTest::newRow("--interval 1, the shortest") << QStringList{"--root", "--interval", "1"} << read << 1000;
    // As the settings file's interval is made usable.
    QTest::newRow("--interval 0 is the shortest") << QStringList{"--root", "--interval", "0"} << read << 1000;
    // A number below the shortest interval is raised to 1000 ms, not refused. The leading dash
    // must not make -3 look like a switch.
    QTest::newRow("--interval -3 is the shortest") << QStringList{"--root", "--interval", "-3"} << read << 1000;
    // The upper end is not cut to the slider's range: 100 s stays 100000 ms.
    QTest::newRow("--interval 100, beyond the slider, kept") << QStringList{"--root", "--interval", "100"} << read << 100000;
    QTest::newRow("--interval 10.0, a slider's decimal") << QStringList{"--root", "--interval", "10.0"} << read << 10000;
    // Fractions survive the conversion: 2.5 s is 2500 ms, so rounding to whole seconds before
    // multiplying would fail here.
    QTest::newRow("--interval=2.5") << QStringList{"--root", "--interval=2.5"} << read << 2500;
    QTest::newRow("the last interval counts") << QStringList{"--root", "--interval", "3", "--interval=4"} << read << 4000;
    QTest::newRow("interval and flags with the settings program's window")
        << QStringList{"--root", "--no-info", "--interval", "12", "--title", "--window-id", "0x400C9C"}
        << QList<Flag>{Flag::PlanetOrbit, Flag::Time, Flag::Title} << 12000;
}

// What a hack's line sets is this run's, over what the file holds.
void TestLaunchMode::appliesSettings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Flag>, on);
    QFETCH(int, interval);

    arguments.prepend(QStringLiteral("Tellorin"));
    // The variable is given for every row, so a line that names no window still yields a preview,
    // the mode whose settings are tested.
    const LaunchMode mode = LaunchMode::fromArguments(arguments, QStringLiteral("0x600008"));
    // Checked before the values, so that a refused line shows up as the wrong kind and not as a
    // puzzling difference in settings.
    QCOMPARE(int(mode.getKind()), int(LaunchMode::Preview));
    const SettingsStore::Values expected = withFlags(on, interval);
    const SettingsStore::Values applied = mode.appliedTo(kRead);
    // Compares the whole set, so a switch that also disturbs some other setting fails too.
    QVERIFY2(applied == expected, qPrintable(describe(applied) + QStringLiteral(" instead of ") + describe(expected)));
}

// Every switch XScreenSaver's settings program writes from the hack's description sets the one
// setting it stands for, and the description's defaults are the program's: the line it writes
// with every setting at its default is the bare "--root", which shows the file's settings.
void TestLaunchMode::takesWhatItsDescriptionWrites()
{
    // The path is joined at compile time from the build's TELLORIN_SOURCE_DIR, which must be a
    // string literal. The file is read from the source tree when the test runs.
    const HackDescription hack = HackDescription::read(QStringLiteral(TELLORIN_SOURCE_DIR "/dist/Tellorin.xml"));
    QVERIFY2(hack.error.isEmpty(), qPrintable(hack.error));
    QCOMPARE(hack.commandArguments, QStringList{"--root"});
    // Default-constructed values stand for the program's own defaults, which the description must
    // repeat.
    const SettingsStore::Values defaults;
    const QHash<QString, Flag> flagOf{{"info", Flag::Info},     {"close-up", Flag::Planet}, {"orbits", Flag::PlanetOrbit},
                                      {"random", Flag::PlanetRandom}, {"clock", Flag::Time},    {"title", Flag::Title}};
    QStringList ids;
    for (const HackDescription::Setting &setting : hack.settings) {
        ids << setting.id;
        // The QVERIFY macros leave their function with a bare return, which a lambda with a result
        // cannot do. A line not taken as a preview therefore gives default values, and the
        // caller's comparison judges them.
        const auto applied = [](const QStringList &arguments) {
            const LaunchMode mode = LaunchMode::fromArguments(QStringList{"Tellorin", "--root"} + arguments,
                                                              QStringLiteral("0x600008"));
            return mode.getKind() == LaunchMode::Preview ? mode.appliedTo(kRead) : SettingsStore::Values();
        };
        if (setting.element == QLatin1String("boolean")) {
            // Needed before the lookup: for an unknown id QHash::value would quietly return a
            // default Flag, and the checks below would test the wrong setting.
            QVERIFY2(flagOf.contains(setting.id), qPrintable(setting.id));
            const Flag flag = flagOf.value(setting.id);
            QCOMPARE(setting.checkedByDefault(), defaults.*memberOf(flag));
            for (const bool checked : {true, false}) {
                const QString written = checked ? setting.argSet : setting.argUnset;
                // A description may have nothing to write for one of the two states, and then
                // there is no switch to try.
                if (written.isEmpty())
                    continue;
                // Starts from kRead and changes one member, so the comparison proves both that the
                // switch works and that it leaves the other settings alone.
                SettingsStore::Values expected = kRead;
                expected.*memberOf(flag) = checked;
                // The description holds a piece of command line, which has to be split into
                // separate arguments before it can be parsed.
                const SettingsStore::Values got = applied(QProcess::splitCommand(written));
                QVERIFY2(got == expected, qPrintable(written + QStringLiteral(": ") + describe(got)));
            }
        } else {
            // Whatever is not a boolean has to be the interval; another kind of setting in the
            // description needs a branch of its own.
            QCOMPARE(setting.id, QStringLiteral("interval"));
            // The description counts in seconds, the program in milliseconds. toInt reads whole
            // numbers only, so a text such as 2.5 would become 0 and fail here.
            QCOMPARE(setting.defaultValue.toInt() * 1000, defaults.iTimerPlanet);
            QCOMPARE(setting.low.toInt() * 1000, SettingsStore::shortestInterval);
            QCOMPARE(setting.high.toInt() * 1000, SettingsStore::longestInterval);
            // Both ends of the slider and its default have to arrive unchanged, so neither limit
            // may be cut on the way.
            for (const QString &value : {setting.low, setting.defaultValue, setting.high}) {
                SettingsStore::Values expected = kRead;
                expected.iTimerPlanet = value.toInt() * 1000;
                const SettingsStore::Values got = applied(setting.argumentsFor(value));
                QVERIFY2(got == expected, qPrintable(setting.arg + QStringLiteral(" ") + value + QStringLiteral(": ") + describe(got)));
            }
        }
    }
    // Sorted because the order in the description is free. As a list and not a set, it shows a
    // repeated id as well as a missing one.
    ids.sort();
    // The extra parentheses keep the preprocessor from taking the commas in the braces for further
    // macro arguments.
    QCOMPARE(ids, (QStringList{"clock", "close-up", "info", "interval", "orbits", "random", "title"}));
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestLaunchMode)
#include "tst_launchmode.moc"
