#ifndef QTSOLAR1_H
#define QTSOLAR1_H

#include "render/QtSolar.h"
#include "render/QvOverlayGL.h"
#include "settings/SettingsStore.h"
#include "views/PanelDrift.h"

#include <QString>
#include <memory>

class QPainter;
class QTimer;
class QtSolar2;
class QvPlanetGL;

// The view of the whole solar system: its display flags, the featured-body timer, the frame that
// eases the camera towards the featured body's orbit, the overlay panels and the close-up view.
class QtSolar1 : public QtSolar
{
    Q_OBJECT

public:
    explicit QtSolar1(const SettingsStore::Values &settings, QWindow *parent = nullptr);
    ~QtSolar1() override;

    bool getInfo() const;
    void setInfo(const bool &info);
    bool getPlanet() const;
    void setPlanet(const bool &planet);
    bool getPlanetOrbit() const;
    void setPlanetOrbit(const bool &planetOrbit);
    bool getPlanetRandom() const;
    void setPlanetRandom(const bool &planetRandom);
    bool getTime() const;
    void setTime(const bool &time);
    bool getTitle() const;
    void setTitle(const bool &title);
    int getTimerPlanet() const; // milliseconds
    void setTimerPlanet(const int &timerPlanet);

    QtSolar2 *getPlanetView() const;

    // The display flags and the featured-body interval as they are now.
    SettingsStore::Values getSettings() const;

    // The information panel's heading and ten data lines for body, on a panel placed as the
    // view's layout places it.
    void drawInfoText(QPainter *painter, const QvPlanetGL &body) const;
    // The time banner's text: the local date and time now, day and month names from the system.
    static QString timeText();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintGL() override;
    void seenChanged(const bool &seen) override;

private slots:
    void slotTimerPlanet();
    void slotTimerPlanetResume();
    void forgetPanels();

private:
    void easeCamera();
    void swingCamera();
    void drawBodies();
    void drawOrbits();
    void stepBodies();
    void drawCloseUp();
    void placeCloseUp(const QPoint &offset);

    // The panels drawn offset from their places, as the drift has it in this frame.
    void drawPanels(const QPoint &offset);
    void drawTitle(const QPoint &offset);
    void drawInfo(const QPoint &offset);
    void drawTime(const QPoint &offset);

    std::unique_ptr<QtSolar2> pPlanetView;
    QTimer *pTimerPlanet;
    // While the view cannot be seen the featured body stays: the featured-body timer stops, and
    // this single shot runs out the rest of its interval once the view shows again.
    QTimer *pTimerPlanetResume;
    int iPlanetRemaining; // [ms] left of the interval when the view was last hidden; -1: none
    bool bInfo;
    bool bPlanet;
    bool bPlanetOrbit;
    bool bPlanetRandom;
    bool bTime;
    bool bTitle;

    QvOverlayGL titlePanel;
    QvOverlayGL infoPanel;
    QvOverlayGL timePanel;
    PanelDrift drift; // of the panels and the close-up together
};

#endif
