#ifndef QTDIALOGSETTINGS_H
#define QTDIALOGSETTINGS_H

#include "settings/SettingsStore.h"

#include <QDialog>

class QCheckBox;
class QtSolar1;

// The seven display settings around a live preview. Every control acts on the preview at once;
// OK accepts what the preview shows, Escape leaves the settings as they were given.
class QtDialogSettings : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogSettings(const SettingsStore::Values &settings, QWidget *parent = nullptr);

    // The settings as the controls have set them.
    SettingsStore::Values getSettings() const;

private slots:
    void slotCheckBoxInfo(const bool &_bInfo);
    void slotCheckBoxPlanet(const bool &_bPlanet);
    void slotCheckBoxPlanetOrbit(const bool &_bPlanetOrbit);
    void slotCheckBoxPlanetRandom(const bool &_bPlanetRandom);
    void slotCheckBoxTime(const bool &_bTime);
    void slotCheckBoxTitle(const bool &_bTitle);
    void slotTimerPlanet(const int &_iTimerPlanet);
    void slotPushButtonAbout();

private:
    // The interval slider's position as its label beside it shows it.
    static QString secondsText(int seconds);
    QCheckBox *createCheckBox(const QString &caption, const bool &checked,
                              void (QtDialogSettings::*slot)(const bool &), QWidget *parent);

    QtSolar1 *pPreview;
};

#endif
