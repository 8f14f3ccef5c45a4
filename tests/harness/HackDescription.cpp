/*
 * Turns an XML description of a screensaver into a HackDescription in one forward pass. read()
 * opens the file and takes the root element's attributes, then readChildren() walks what lies
 * below it and fills in the settings, command arguments and description. Attribute values stay
 * text; the two Setting methods interpret them later.
 */
#include "harness/HackDescription.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

HackDescription::Setting readSetting(const QXmlStreamReader &xml)
{
    HackDescription::Setting setting;
    setting.element = xml.name().toString();
    setting.id = attribute(xml, "id");
    setting.label = attribute(xml, "_label");
    setting.argSet = attribute(xml, "arg-set");
    setting.argUnset = attribute(xml, "arg-unset");
    setting.arg = attribute(xml, "arg");
    setting.low = attribute(xml, "low");
    setting.high = attribute(xml, "high");
    setting.defaultValue = attribute(xml, "default");
    return setting;
}

// The children of the element the reader stands in, groups looked into.
void readChildren(QXmlStreamReader &xml, HackDescription &hack)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("hgroup") || xml.name() == QLatin1String("vgroup")) {
            readChildren(xml, hack);
        } else if (xml.name() == QLatin1String("boolean") || xml.name() == QLatin1String("number")) {
            hack.settings.append(readSetting(xml));
            // Moves on to the element's end tag: otherwise readNextStartElement() would meet that
            // tag next, return false and end the loop before the siblings.
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("command")) {
            hack.commandArguments.append(attribute(xml, "arg"));
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("_description")) {
            hack.description = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
}

} // namespace

bool HackDescription::Setting::checkedByDefault() const
{
    return !argUnset.isEmpty();
}

QStringList HackDescription::Setting::argumentsFor(const QString &value) const
{
    // The value goes in before the split, on a copy since replace() changes its string: "--delay
    // %" with "200" becomes "--delay 200", then the arguments "--delay" and "200".
    return QProcess::splitCommand(QString(arg).replace(QLatin1Char('%'), value));
}

HackDescription HackDescription::read(const QString &path)
{
    HackDescription hack;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        hack.error = file.errorString();
        return hack;
    }
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("screensaver")) {
        hack.name = attribute(xml, "name");
        hack.label = attribute(xml, "_label");
        hack.gl = attribute(xml, "gl");
        readChildren(xml, hack);
    }
    // A parse error merely ends the loops above, as an end tag would, so it is asked for here;
    // what was read before it stays in hack.
    if (xml.hasError())
        hack.error = xml.errorString();
    return hack;
}
