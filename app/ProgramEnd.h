#ifndef PROGRAMEND_H
#define PROGRAMEND_H

// The one way the program ends, whoever asks: a key, a click or a move on the saver, a close
// request from the window system, a termination signal, the preview's host gone or hidden, the
// settings dialog closed. From the first request on no view draws, the system's own saver is
// handed back and the event loop is left; as it is left the saver's windows leave the screen
// (SaverScreens). The end closes no window while the loop runs: an event already queued for a
// window that went (an expose) would make an OpenGL context on a window that no longer exists.
// Once the loop has returned, a saver's or a preview's process ends at once and destroys nothing,
// its windows and views included (main's endProcess; a preview ends so on a signal too, on a
// thread of its own, without waiting for the loop); main destroys the settings dialog, and its
// preview with it, as it returns. The end writes no settings: only the dialog's OK does, as it is
// pressed. (While the saver runs, a screen that goes takes its window with it: SaverScreens
// deletes that window whole, and Qt drops the events queued for it.)
class ProgramEnd
{
public:
    // Asks for the end with the program's exit code; later requests change nothing.
    static void request(int code = 0);
    // True once the end has been asked for: nothing new is to be started.
    static bool isRequested();

private:
    ProgramEnd() = delete;
};

#endif
