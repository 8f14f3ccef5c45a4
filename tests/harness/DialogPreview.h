#ifndef DIALOGPREVIEW_H
#define DIALOGPREVIEW_H

#include "harness/XDisplay.h"

#include <QRect>

class QImage;

// The settings dialog of the real program as a test finds it on the screen: its window, once it
// has settled, and the live preview inside it, the one large dark rectangle (space and its
// bodies) among the light controls; the preview's own bright spots (the Sun, stars, panel
// frames) never fill half a line.
//
//     QVERIFY2(saver.start({}), qPrintable(saver.errorString()));
//     const auto [dialog, preview] = DialogPreview::waitFor(*session.display, saver.pid(), 60000);
//     QVERIFY2(dialog.id, saver.standardError().constData());
struct DialogPreview
{
    // The window of pid once it has settled, and the preview in it as the screen shows it then;
    // a window of id 0 if none settled within timeoutMs.
    static DialogPreview waitFor(const XDisplay &display, qint64 pid, int timeoutMs);
    // The preview inside the dialog's area of screen.
    static QRect find(const QImage &screen, const QRect &dialog);
    // How many of the pixels of screen inside area are darker than the dialog's light face.
    static int darkPixels(const QImage &screen, const QRect &area);
    // Whether area of screen shows a dialog's light face with at least lines lines of text on
    // it: mostly the face, and rows in which dark glyphs come and go many times, as across a
    // line of letters. A black rectangle where the dialog should be, or an empty face, shows none.
    static bool showsText(const QImage &screen, const QRect &area, int lines);

    XDisplay::WindowInfo dialog;
    QRect preview;
};

#endif
