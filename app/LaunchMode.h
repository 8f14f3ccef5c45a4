#ifndef LAUNCHMODE_H
#define LAUNCHMODE_H

#include <QStringList>
#include <QtGlobal>

// What the command line asks for, decided by the first argument alone:
// none or "?c..." opens the settings, "/s" runs the saver, anything else is the preview
// whose host window handle follows as a decimal number.
class LaunchMode
{
public:
    enum Kind { Settings, Saver, Preview, Usage };

    // arguments as QCoreApplication::arguments() gives them: element 0 is the program.
    static LaunchMode fromArguments(const QStringList &arguments);

    Kind getKind() const;
    quintptr getHost() const; // the preview's host window; 0 names no window

private:
    LaunchMode(Kind kind, quintptr host = 0);

    Kind kind;
    quintptr host;
};

#endif
