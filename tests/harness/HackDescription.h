#ifndef HACKDESCRIPTION_H
#define HACKDESCRIPTION_H

#include <QList>
#include <QString>
#include <QStringList>

// A hack's description as XScreenSaver's settings program reads it (an XML file under
// share/xscreensaver/config/): the hack's name and command, and the settings its panel offers,
// each of which the settings program turns into switches on the hack's command line.
//
//     const HackDescription hack = HackDescription::read(path);
//     QVERIFY2(hack.error.isEmpty(), qPrintable(hack.error));
//     for (const HackDescription::Setting &setting : hack.settings) ...
struct HackDescription
{
    // A <boolean> or a <number>, wherever it stands among the panel's groups.
    struct Setting
    {
        QString element; // "boolean" or "number"
        QString id;
        QString label;
        QString argSet;   // a boolean's switches while it is checked; empty where there are none
        QString argUnset; // and while it is not
        QString arg;      // a number's switches, "%" standing for the value
        QString low;
        QString high;
        QString defaultValue;

        // A boolean is checked by default where unchecking it adds switches.
        bool checkedByDefault() const;
        // The switches the settings program writes for the number's value.
        QStringList argumentsFor(const QString &value) const;
    };

    static HackDescription read(const QString &path);

    QString error; // why the file could not be read or parsed; empty when it was
    QString name;
    QString label;
    QString gl;
    QStringList commandArguments;
    QString description;
    QList<Setting> settings;
};

#endif
