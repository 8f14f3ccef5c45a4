#ifndef SAVERLAYERSHELL_H
#define SAVERLAYERSHELL_H

class QScreen;
class QWindow;

// The saver's windows on a Wayland compositor that offers the layer shell (sway, Hyprland, labwc,
// Wayfire, river): surfaces of its overlay layer, one on each output and anchored to its four
// edges, over the space panels keep for themselves, and taking every key. A full-screen window
// there stays under what the compositor keeps on its top and overlay layers: a panel, a
// notification or a volume display would show through the saver. Everywhere else (X11, Windows,
// a compositor without the protocol, a build without layer-shell-qt) they stay full-screen
// windows.
class SaverLayerShell
{
public:
    // Makes every window the process will have a layer surface, where the session is Wayland's
    // and the compositor has the protocol. Called before the application object exists, as Qt
    // reads the choice when it connects, and by the saver only: the dialog's windows stay windows.
    static void request();
    // Puts window, not shown yet, on the overlay layer of screen's output where the program runs
    // on Wayland, and says so: there the compositor alone gives the keys and the place in the
    // stack, which Qt 5.15 cannot ask for (it says so on standard error at every try).
    static bool place(QWindow *window, QScreen *screen);

private:
    SaverLayerShell() = delete;
};

#endif
