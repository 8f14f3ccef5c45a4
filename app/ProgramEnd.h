#ifndef PROGRAMEND_H
#define PROGRAMEND_H

// The one way the program ends, whoever asks: a key, a click or a move on the saver, a close
// request from the window system, a termination signal, the preview's host gone or hidden, the
// settings dialog closed. From the first request on no view draws, the system's own saver is
// handed back and the event loop is left; as it is left the saver's windows leave the screen
// (SaverScreens), but every window stays until the loop has returned. A saver's or a preview's
// process then ends at once; the settings dialog is destroyed by main. A window closed or
// destroyed while the loop still ran could be reached by events already queued for it (an expose
// would make an OpenGL context on a window that no longer exists).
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
