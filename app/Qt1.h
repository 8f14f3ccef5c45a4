#ifndef QT1_H
#define QT1_H

#include "views/QtSolar1.h"

// The saver on one screen: a full solar-system view with the pointer hidden that holds the
// system's own screen saver off while it runs, and ends the saver on every screen at the
// first key, button or sustained mouse movement (see ProgramEnd).
class Qt1 : public QtSolar1
{
    Q_OBJECT

public:
    // A mouse that is merely nudged (a desk bumped, a window shown under a resting pointer) must
    // not end the saver: this many moves over one window leave it running, the next ends it.
    static constexpr int mouseMovesTolerated = 11;

    explicit Qt1(const SettingsStore::Values &settings, QWindow *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    int iMouseMove; // mouse moves received since construction, never reset
};

#endif
