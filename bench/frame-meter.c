/*
 * frame-meter: runs one program on the X display named by DISPLAY and measures it from the
 * outside, the same way for any program, so that neither needs code of its own for it.
 *
 *     frame-meter [-w warmup-seconds] [-m measure-seconds] [-t start-timeout-seconds]
 *                 [-a least-share-of-the-screen-in-a-frame] [-c cover-settle-seconds]
 *                 [-o open-seconds] [-s slice-seconds] [-p] -- program [argument...]
 *     frame-meter -d [-g pid] [-t timeout-seconds] [-a least-share-of-the-screen] -- command [argument...]
 *
 * Frames are counted as the X server reports them: every drawing request that changes the
 * screen produces a Damage report on the root window (reports include all inferior windows),
 * and an OpenGL program on Xvfb's software GLX puts each finished frame on the screen with one
 * such request. So a count of reports is a count of frames on screen, whichever toolkit drew.
 * Only requests that cover at least a share of the screen count (-a, a quarter unless given): a
 * window that updates just a small part of itself (a view in a corner of its own) would otherwise
 * pass for a whole frame, as it did once while the rest of the window stood still. A program whose
 * window is smaller than that (a dialog) is measured with -a 0.
 *
 * The screen is read back through shared memory (MIT-SHM): a plain XGetImage of 1920x1080 sends
 * 8 MB down the socket and held the server, and with it the measured program, for 200 to 400 ms
 * on a loaded two-core machine, which the first frame's time then included.
 *
 * The first frame is the first frame so counted after which the screen differs from what it was
 * before the program started in at least 1% of its pixels, and not in a single colour: a program
 * that only clears its window to black on start-up has not shown a frame yet, and neither has
 * one that has drawn only a small window of its own (the saver's close-up view may show before
 * the view around it).
 *
 * After the first frame it waits the warm-up time, then measures for the measuring time:
 * frames, CPU time of the process and all its threads (utime + stime of /proc/PID/stat), and
 * its resident set (VmRSS of /proc/PID/status, sampled every half second; VmHWM at the end).
 * Then it ends the program (SIGTERM, SIGKILL two seconds later) and prints one line:
 *
 *     first_ms=... second_ms=... fps=... cpu_per_s=... cpu_ms_per_frame=... rss_mb=...
 *     peak_mb=... frames=... seconds=... first_cpu_ms=... first_faults=...
 *
 * second_ms is the time to the next frame after the first: the first that shows motion.
 * first_cpu_ms and first_faults are what the program spent to reach its first frame: its CPU
 * time and its minor page faults (the pages it touched for the first time) at that moment. Where
 * a page fault is dear, as in a virtual machine, the second explains much of the first. Both are
 * left out of the line if /proc could not be read at that moment.
 *
 * With -c, the program is measured while nobody can see it: after the warm-up a window of
 * frame-meter's own covers the whole screen (override-redirect, raised over everything), the
 * measuring starts the given seconds later and, once it is over, the cover goes away and the
 * line ends with uncover_ms, the time from then to the program's next frame on screen.
 *
 * With -o, the measuring window opens that many seconds after the program started instead of
 * after the warm-up (once the first frame has come): a program that does something on a
 * schedule of its own is then measured in step with it. With -s, the window is cut into slices of
 * that many seconds, and each slice gets a line of its own as it closes, before the line of the
 * whole window:
 *
 *     slice=... fps=... cpu_per_s=... cpu_ms_per_frame=... frames=... seconds=...
 *
 * With -p, the frames are counted on each of the program's windows (its top-level windows, by
 * _NET_WM_PID, as they are when the measuring window opens), a frame a drawing request that
 * covers at least half of its window: one window a screen, each screen counted. The root
 * window will not do there: under Xephyr with Xinerama, its reports are those of the first
 * screen's drawing alone, each twice. A window's reports come twice as well on that screen: a
 * request whose boxes repeat the last one's (same server time, same rectangle) is skipped. The
 * line's fps is then the lowest window's, its frames those of every window, and it ends with
 *
 *     window_fps=...,...
 *
 * each window's frames a second from the leftmost.
 *
 * With -d, frame-meter starts no program of its own: the command only sets one off (such as
 * `xscreensaver-command -activate`, which has a daemon start its hack) and is waited for, and its
 * output goes to frame-meter's standard error. The first frame is found as above, on the screen as
 * it was before the command ran, and the line is the time from running the command to it:
 *
 *     first_ms=...
 *
 * With -d and -g, the line is instead the time from running the command (such as
 * `xscreensaver-command -deactivate`) to the end of the process pid, which need not be
 * frame-meter's child: the moment it has exited, even if no parent has reaped it yet:
 *
 *     gone_ms=...
 *
 * Either fails if the command fails or it does not come within the timeout (-t).
 *
 * Exit status 0 on success, 1 if the program ended early or showed no frame in time, 2 on
 * wrong usage or without a display. Interrupted (SIGINT, SIGTERM, SIGHUP), it ends the program
 * first, so that no measured program outlives a cancelled benchmark.
 */

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxRssSamples = 4096 };
static const double kRssSampleSeconds = 0.5;
static const double kTermGraceSeconds = 2.0;
static const double kFrameChangedShare = 0.01; /* of the screen's pixels */

struct Options
{
    double warmup;
    double measure;
    double startTimeout;
    double frameShare; /* of the screen's area, that a drawing request must cover to be a frame */
    double coverSettle; /* below 0: measure uncovered */
    double openAt;      /* below 0: the window opens after the warm-up */
    double slice;       /* 0: the window is not cut into slices */
    int trigger;        /* -d: the command sets the program off and is not measured */
    pid_t gone;         /* -g: with -d, the process whose end is timed; 0 for none */
    int perWindow;      /* -p: frames counted on each of the program's windows */
    char **command;
};

struct Screen
{
    Display *display;
    Window root;
    int width;
    int height;
    XImage *before;  /* the screen before the program started */
    XImage *current; /* the screen now, read into shared memory */
    XShmSegmentInfo segment;
};

struct Sample
{
    double cpuSeconds;
    unsigned long minorFaults;
    double rssMb;
    double peakMb;
};

enum { kMaxWindows = 16 };

/* One of the program's windows, with -p, and the drawing request being reported on it. */
struct Watched
{
    Window window;
    Damage damage;
    int x;
    double frameArea;
    double requestArea;
    int requestLeft, requestTop, requestRight, requestBottom;
    Time requestTime;
    int lastLeft, lastTop, lastRight, lastBottom;
    Time lastTime;
    long frames;
};

static struct Watched watched[kMaxWindows];
static int watchedCount = 0;

static volatile sig_atomic_t interrupted = 0;

static void interrupt(int signalNumber)
{
    (void)signalNumber;
    interrupted = 1;
}

static void catchInterrupts(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int usage(void)
{
    fprintf(stderr, "usage: frame-meter [-w warmup-s] [-m measure-s] [-t start-timeout-s] "
                    "[-a least-share-of-the-screen] [-c cover-settle-s] [-o open-s] [-s slice-s] [-p] "
                    "-- program [argument...]\n"
                    "       frame-meter -d [-g pid] [-t timeout-s] [-a least-share-of-the-screen] "
                    "-- command [argument...]\n");
    return 2;
}

static int parseOptions(int argc, char **argv, struct Options *options)
{
    options->warmup = 5.0;
    options->measure = 15.0;
    options->startTimeout = 60.0;
    options->frameShare = 0.25;
    options->coverSettle = -1.0;
    options->openAt = -1.0;
    options->slice = 0.0;
    options->trigger = 0;
    options->gone = 0;
    options->perWindow = 0;
    options->command = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            options->command = i + 1 < argc ? argv + i + 1 : NULL;
            return options->command != NULL && (options->gone == 0 || options->trigger);
        }
        if (strcmp(argv[i], "-d") == 0) {
            options->trigger = 1;
            continue;
        }
        if (strcmp(argv[i], "-p") == 0) {
            options->perWindow = 1;
            continue;
        }
        if (i + 1 >= argc)
            return 0;
        if (strcmp(argv[i], "-w") == 0)
            options->warmup = atof(argv[++i]);
        else if (strcmp(argv[i], "-m") == 0)
            options->measure = atof(argv[++i]);
        else if (strcmp(argv[i], "-t") == 0)
            options->startTimeout = atof(argv[++i]);
        else if (strcmp(argv[i], "-a") == 0)
            options->frameShare = atof(argv[++i]);
        else if (strcmp(argv[i], "-c") == 0)
            options->coverSettle = atof(argv[++i]);
        else if (strcmp(argv[i], "-o") == 0)
            options->openAt = atof(argv[++i]);
        else if (strcmp(argv[i], "-s") == 0)
            options->slice = atof(argv[++i]);
        else if (strcmp(argv[i], "-g") == 0) {
            options->gone = (pid_t)atol(argv[++i]);
            if (options->gone <= 0)
                return 0;
        } else
            return 0;
    }
    return 0;
}

/* The image that grabScreen fills, in a shared memory segment the server writes into. */
static int attachScreenImage(struct Screen *screen)
{
    const int number = DefaultScreen(screen->display);
    screen->current = XShmCreateImage(screen->display, DefaultVisual(screen->display, number),
                                      (unsigned)DefaultDepth(screen->display, number), ZPixmap, NULL,
                                      &screen->segment, (unsigned)screen->width, (unsigned)screen->height);
    if (!screen->current)
        return 0;
    screen->segment.shmid = shmget(IPC_PRIVATE, (size_t)screen->current->bytes_per_line * screen->current->height,
                                   IPC_CREAT | 0600);
    if (screen->segment.shmid < 0)
        return 0;
    screen->segment.shmaddr = screen->current->data = shmat(screen->segment.shmid, NULL, 0);
    /* Removed now, it goes away with the last process detached, however this one ends. */
    shmctl(screen->segment.shmid, IPC_RMID, NULL);
    if (screen->segment.shmaddr == (char *)-1)
        return 0;
    screen->segment.readOnly = False;
    return XShmAttach(screen->display, &screen->segment);
}

static int grabScreen(struct Screen *screen)
{
    return XShmGetImage(screen->display, screen->root, screen->current, 0, 0, AllPlanes);
}

static unsigned long pixelAt(const XImage *image, int x, int y)
{
    if (image->bits_per_pixel == 32)
        return ((const unsigned int *)(image->data + (long)y * image->bytes_per_line))[x];
    return XGetPixel((XImage *)image, x, y);
}

/* True once the screen shows something other than the start-up picture or a plain clear. */
static int showsAFrame(struct Screen *screen)
{
    if (!grabScreen(screen))
        return 0;
    const XImage *current = screen->current;
    long changed = 0;
    int colours = 0;
    unsigned long firstColour = 0;
    for (int y = 0; y < screen->height; ++y) {
        for (int x = 0; x < screen->width; ++x) {
            const unsigned long pixel = pixelAt(current, x, y);
            if (pixel == pixelAt(screen->before, x, y))
                continue;
            if (changed == 0) {
                firstColour = pixel;
                colours = 1;
            } else if (colours == 1 && pixel != firstColour) {
                colours = 2;
            }
            ++changed;
        }
    }
    const long pixels = (long)screen->width * screen->height;
    return colours > 1 && (double)changed >= kFrameChangedShare * (double)pixels;
}

/* A report on one of the program's windows: a frame once its request is whole, unless it repeats
 * the last request. */
static void takeWindowReport(struct Watched *each, const XDamageNotifyEvent *damage)
{
    const int left = damage->area.x, top = damage->area.y;
    const int right = left + damage->area.width, bottom = top + damage->area.height;
    if (each->requestArea == 0.0) {
        each->requestLeft = left;
        each->requestTop = top;
        each->requestRight = right;
        each->requestBottom = bottom;
    }
    each->requestLeft = left < each->requestLeft ? left : each->requestLeft;
    each->requestTop = top < each->requestTop ? top : each->requestTop;
    each->requestRight = right > each->requestRight ? right : each->requestRight;
    each->requestBottom = bottom > each->requestBottom ? bottom : each->requestBottom;
    each->requestArea += (double)damage->area.width * (double)damage->area.height;
    each->requestTime = damage->timestamp;
    if (damage->more)
        return;
    const int repeated = each->requestTime == each->lastTime && each->requestLeft == each->lastLeft
                         && each->requestTop == each->lastTop && each->requestRight == each->lastRight
                         && each->requestBottom == each->lastBottom;
    if (!repeated && each->requestArea >= each->frameArea)
        ++each->frames;
    each->lastTime = each->requestTime;
    each->lastLeft = each->requestLeft;
    each->lastTop = each->requestTop;
    each->lastRight = each->requestRight;
    each->lastBottom = each->requestBottom;
    each->requestArea = 0.0;
}

/* Takes every event that has arrived and counts the drawing requests among them that cover the
 * least area of a frame or more; a report on one of the program's windows goes to its count. */
static long damageReports(Display *display, int damageEvent, double frameArea)
{
    static double area = 0.0; /* of the request whose boxes are being reported */
    long frames = 0;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvent + XDamageNotify)
            continue;
        /* One drawing request may damage several boxes; its last report has more unset. */
        const XDamageNotifyEvent *damage = (const XDamageNotifyEvent *)&event;
        int window = 0;
        while (window < watchedCount && watched[window].damage != damage->damage)
            ++window;
        if (window < watchedCount) {
            takeWindowReport(&watched[window], damage);
            continue;
        }
        area += (double)damage->area.width * (double)damage->area.height;
        if (damage->more)
            continue;
        if (area >= frameArea)
            ++frames;
        area = 0.0;
    }
    return frames;
}

/* The fields of /proc/PID/stat after the command name, read into line; NULL if it cannot be read.
 * The command name may hold spaces and brackets: the fields start after its last ')'. The result
 * starts at that ')'. */
static const char *statFields(pid_t pid, char *line, int size)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return NULL;
    const int read = fgets(line, size, file) != NULL;
    fclose(file);
    return read ? strrchr(line, ')') : NULL;
}

/* CPU seconds and minor page faults of the whole process (every thread), and its resident set
 * now and at its peak. */
static int readSample(pid_t pid, struct Sample *sample)
{
    char line[4096];
    const char *fields = statFields(pid, line, sizeof line);
    if (!fields)
        return 0;
    unsigned long utime = 0;
    unsigned long stime = 0;
    /* Fields 3 to 9 skipped, 10 minflt, 11 to 13 skipped, 14 utime, 15 stime. */
    if (sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %lu %*u %*u %*u %lu %lu", &sample->minorFaults,
               &utime, &stime)
        != 3)
        return 0;
    sample->cpuSeconds = (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);

    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return 0;
    sample->rssMb = 0.0;
    sample->peakMb = 0.0;
    while (fgets(line, sizeof line, file)) {
        unsigned long kb = 0;
        if (sscanf(line, "VmRSS: %lu kB", &kb) == 1)
            sample->rssMb = (double)kb / 1024.0;
        else if (sscanf(line, "VmHWM: %lu kB", &kb) == 1)
            sample->peakMb = (double)kb / 1024.0;
    }
    fclose(file);
    return 1;
}

static int compareDoubles(const void *a, const void *b)
{
    const double x = *(const double *)a;
    const double y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *values, int count)
{
    if (count == 0)
        return 0.0;
    qsort(values, (size_t)count, sizeof *values, compareDoubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2.0;
}

/* The program in a process group of its own, so that ending it ends whatever it started; with
 * quiet, what it writes to its standard output goes to frame-meter's standard error. */
static pid_t launch(char **command, int quiet)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (quiet)
            dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(command[0], command);
        fprintf(stderr, "frame-meter: cannot run %s: %s\n", command[0], strerror(errno));
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

static int hasEnded(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

static void end(pid_t pid)
{
    kill(-pid, SIGTERM);
    const double deadline = now() + kTermGraceSeconds;
    while (now() < deadline) {
        if (hasEnded(pid))
            return;
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

/* The display and its screen read back, with Damage reports on the root window; NULL on
 * success, else what is missing. */
static const char *openScreen(struct Screen *screen, int *damageEvent)
{
    screen->display = XOpenDisplay(NULL);
    if (!screen->display)
        return "cannot open the display named by DISPLAY";
    int damageError = 0;
    if (!XDamageQueryExtension(screen->display, damageEvent, &damageError))
        return "the X server has no DAMAGE extension";
    screen->root = DefaultRootWindow(screen->display);
    screen->width = DisplayWidth(screen->display, DefaultScreen(screen->display));
    screen->height = DisplayHeight(screen->display, DefaultScreen(screen->display));
    if (!XShmQueryExtension(screen->display) || !attachScreenImage(screen) || !grabScreen(screen))
        return "cannot read the screen back through MIT-SHM";
    screen->before = XSubImage(screen->current, 0, 0, (unsigned)screen->width, (unsigned)screen->height);
    XDamageCreate(screen->display, screen->root, XDamageReportRawRectangles);
    XSync(screen->display, False);
    return NULL;
}

static void closeScreen(struct Screen *screen)
{
    XDestroyImage(screen->before);
    XShmDetach(screen->display, &screen->segment);
    XDestroyImage(screen->current);
    shmdt(screen->segment.shmaddr);
    XCloseDisplay(screen->display);
}

/* One run of the measured program, as it is watched. Times are in seconds of now(); a time
 * below 0 has not come yet. */
struct Run
{
    pid_t pid;
    double start;       /* the program launched */
    double first;       /* its first frame on screen */
    double second;      /* the frame after that */
    double covered;     /* the cover went up, with -c */
    double windowStart; /* the measuring window, after the warm-up (and the cover's settling) */
    double windowEnd;
    double closed;      /* the measuring window closed, and with -c the cover went away */
    double uncovered;   /* the program's first frame after that */
    Window cover;
    double nextRssSample;
    long frames; /* counted while the window was open */
    int slice;   /* the slice now open, from 1, with -s */
    double sliceStart;
    double sliceEnd;
    long sliceFrames; /* frames when it opened */
    struct Sample atSliceStart;
    struct Sample atFirst;
    int firstRead; /* atFirst holds a sample: /proc was read at the first frame */
    struct Sample atStart;
    struct Sample atEnd;
    struct Sample latest;
    double rss[kMaxRssSamples];
    int rssCount;
};

/* A window over the whole screen and everything on it, with a plain background: the
 * measured program's windows stay mapped but cannot be seen. */
static Window raiseCover(struct Screen *screen)
{
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(screen->display, DefaultScreen(screen->display));
    const Window cover = XCreateWindow(screen->display, screen->root, 0, 0, (unsigned)screen->width,
                                       (unsigned)screen->height, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(screen->display, cover);
    XSync(screen->display, False);
    return cover;
}

static int compareWatched(const void *a, const void *b)
{
    return ((const struct Watched *)a)->x - ((const struct Watched *)b)->x;
}

/* With -p: the program's viewable top-level windows, each with Damage reports of its own. */
static const char *watchWindows(struct Screen *screen, pid_t pid)
{
    const Atom pidAtom = XInternAtom(screen->display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(screen->display, screen->root, &root, &parent, &children, &count))
        return "cannot list the windows";
    for (unsigned int i = 0; i < count && watchedCount < kMaxWindows; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = NULL;
        XWindowAttributes attributes;
        const int owned = XGetWindowProperty(screen->display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                             &type, &format, &items, &after, &value) == Success
                          && value && items == 1 && format == 32 && (pid_t)*(unsigned long *)value == pid;
        if (value)
            XFree(value);
        if (!owned || !XGetWindowAttributes(screen->display, children[i], &attributes)
            || attributes.map_state != IsViewable)
            continue;
        struct Watched *each = &watched[watchedCount++];
        memset(each, 0, sizeof *each);
        each->window = children[i];
        each->x = attributes.x;
        each->frameArea = 0.5 * (double)attributes.width * (double)attributes.height;
        each->damage = XDamageCreate(screen->display, children[i], XDamageReportRawRectangles);
    }
    if (children)
        XFree(children);
    XSync(screen->display, False);
    qsort(watched, (size_t)watchedCount, sizeof watched[0], compareWatched);
    return watchedCount ? NULL : "the program shows no window of its own";
}

/* The warm-up is over: the measuring window opens with a sample of the program. */
static const char *openWindow(struct Run *run, const struct Options *options, double t)
{
    if (!readSample(run->pid, &run->atStart))
        return "cannot read the program's /proc entries";
    run->windowStart = t;
    run->windowEnd = t + options->measure;
    run->nextRssSample = t;
    run->frames = 0;
    run->slice = 1;
    run->sliceStart = t;
    run->sliceEnd = t + options->slice;
    run->sliceFrames = 0;
    run->atSliceStart = run->atStart;
    return NULL;
}

/* The slice's line, and the next slice opens. Slices keep to the window's clock, so that the
 * last closes with the window. */
static const char *closeSlice(struct Run *run, const struct Options *options, double t)
{
    struct Sample atEnd;
    if (!readSample(run->pid, &atEnd))
        return "cannot read the program's /proc entries";
    const double seconds = t - run->sliceStart;
    const double cpu = atEnd.cpuSeconds - run->atSliceStart.cpuSeconds;
    const long frames = run->frames - run->sliceFrames;
    printf("slice=%d fps=%.2f cpu_per_s=%.3f cpu_ms_per_frame=%.1f frames=%ld seconds=%.2f\n", run->slice,
           (double)frames / seconds, cpu / seconds, frames ? cpu * 1000.0 / (double)frames : 0.0, frames,
           seconds);
    ++run->slice;
    run->sliceStart = t;
    run->sliceEnd += options->slice;
    run->sliceFrames = run->frames;
    run->atSliceStart = atEnd;
    return NULL;
}

static void sampleRss(struct Run *run, double t)
{
    if (t < run->nextRssSample || run->rssCount >= kMaxRssSamples)
        return;
    if (readSample(run->pid, &run->latest))
        run->rss[run->rssCount++] = run->latest.rssMb;
    run->nextRssSample += kRssSampleSeconds;
}

/* Waits for the Damage reports of the next 20 ms and counts them: the first frame once the
 * screen shows one, then every frame. */
static void countFrames(struct Run *run, struct Screen *screen, int damageEvent, double frameArea)
{
    struct pollfd connection = {ConnectionNumber(screen->display), POLLIN, 0};
    poll(&connection, 1, 20);
    const double at = now();
    const long reported = damageReports(screen->display, damageEvent, frameArea);
    /* Reading the screen back takes a while: once for all the reports that came together. */
    if (reported > 0 && run->first < 0.0) {
        if (showsAFrame(screen)) {
            run->first = at;
            run->firstRead = readSample(run->pid, &run->atFirst);
        }
        return;
    }
    if (reported > 0 && run->second < 0.0)
        run->second = at;
    run->frames += reported;
}

/* The measuring window closes with a sample of the program; with -c the cover goes away. */
static const char *closeWindow(struct Run *run, struct Screen *screen, double t)
{
    if (!readSample(run->pid, &run->atEnd))
        return "cannot read the program's /proc entries";
    run->windowEnd = t;
    run->closed = t;
    /* Sent now: the program's windows, and their Damage with them, go at its end. */
    for (int i = 0; i < watchedCount; ++i)
        XDamageDestroy(screen->display, watched[i].damage);
    XSync(screen->display, False);
    if (run->covered >= 0.0) {
        XDestroyWindow(screen->display, run->cover);
        XSync(screen->display, False);
        run->closed = now();
    }
    return NULL;
}

/* From the start to the end of the measuring window, and with -c to the first frame after the
 * cover went away: NULL when it came, else why not. */
static const char *watch(struct Run *run, struct Screen *screen, int damageEvent,
                         const struct Options *options)
{
    const double frameArea = options->frameShare * (double)screen->width * (double)screen->height;
    const int covering = options->coverSettle >= 0.0;
    for (;;) {
        const double t = now();
        if (interrupted)
            return "interrupted";
        if (run->first < 0.0 && t - run->start > options->startTimeout)
            return "no frame on screen in time";
        if (run->closed >= 0.0 && t - run->closed > options->startTimeout)
            return "no frame on screen after the cover went away";
        if (hasEnded(run->pid))
            return "the program ended before the measurement did";
        const int warm = run->first >= 0.0
                         && (options->openAt >= 0.0 ? t >= run->start + options->openAt
                                                    : t >= run->first + options->warmup);
        if (warm && covering && run->covered < 0.0) {
            run->cover = raiseCover(screen);
            run->covered = t;
        }
        const int settled = !covering || (run->covered >= 0.0 && t >= run->covered + options->coverSettle);
        if (run->windowStart < 0.0 && warm && settled) {
            const char *failure = openWindow(run, options, t);
            if (!failure && options->perWindow)
                failure = watchWindows(screen, run->pid);
            if (failure)
                return failure;
        }
        if (run->windowStart >= 0.0 && run->closed < 0.0) {
            sampleRss(run, t);
            if (options->slice > 0.0 && (t >= run->sliceEnd || t >= run->windowEnd)) {
                const char *failure = closeSlice(run, options, t);
                if (failure)
                    return failure;
            }
            if (t >= run->windowEnd) {
                const char *failure = closeWindow(run, screen, t);
                if (failure || !covering)
                    return failure;
                /* Reports of the cover's own drawing, and of anything before it went, are past. */
                damageReports(screen->display, damageEvent, frameArea);
            }
        }
        const long counted = run->frames;
        countFrames(run, screen, damageEvent, frameArea);
        if (run->closed >= 0.0 && run->frames > counted) {
            run->frames = counted;
            run->uncovered = now();
            return NULL;
        }
    }
}

/* True once process pid has exited: its /proc entry is gone, or left only until it is reaped. */
static int hasExited(pid_t pid)
{
    char line[4096];
    const char *fields = statFields(pid, line, sizeof line);
    return !fields || fields[1] == '\0' || fields[2] == 'Z' || fields[2] == 'X';
}

/* With -d: from running the command that sets the program off (its pid trigger, run at start) to
 * the first frame on screen, or with -g to the end of that process, and until the command has
 * ended too. NULL when both came, with the moment in *done, else why not. */
static const char *watchTrigger(pid_t trigger, double start, struct Screen *screen, int damageEvent,
                                const struct Options *options, double *done)
{
    const double frameArea = options->frameShare * (double)screen->width * (double)screen->height;
    int triggerEnded = 0;
    *done = -1.0;
    for (;;) {
        if (interrupted)
            return "interrupted";
        if (now() - start > options->startTimeout) {
            if (*done >= 0.0)
                return "the command did not end in time";
            return options->gone ? "the process did not end in time" : "no frame on screen in time";
        }
        if (!triggerEnded) {
            int status = 0;
            if (waitpid(trigger, &status, WNOHANG) == trigger) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    return "the command failed";
                triggerEnded = 1;
            }
        }
        if (*done >= 0.0) {
            if (triggerEnded)
                return NULL;
            poll(NULL, 0, 5);
        } else if (options->gone) {
            poll(NULL, 0, 5);
            if (hasExited(options->gone))
                *done = now();
        } else {
            struct pollfd connection = {ConnectionNumber(screen->display), POLLIN, 0};
            poll(&connection, 1, 20);
            const double at = now();
            if (damageReports(screen->display, damageEvent, frameArea) > 0 && showsAFrame(screen))
                *done = at;
        }
    }
}

/* The one line of figures; the memory samples are sorted for their median. With windows watched
 * (-p), the frames are theirs, the rate the lowest window's and the CPU shared out over every
 * window's frames. */
static void report(struct Run *run, int windows)
{
    const double seconds = run->windowEnd - run->windowStart;
    const double cpu = run->atEnd.cpuSeconds - run->atStart.cpuSeconds;
    long frames = run->frames;
    long rated = run->frames;
    if (windows > 0) {
        frames = 0;
        rated = watched[0].frames;
        for (int i = 0; i < windows; ++i) {
            frames += watched[i].frames;
            rated = watched[i].frames < rated ? watched[i].frames : rated;
        }
    }
    printf("first_ms=%.0f second_ms=%.0f fps=%.2f cpu_per_s=%.3f cpu_ms_per_frame=%.1f "
           "rss_mb=%.1f peak_mb=%.1f frames=%ld seconds=%.2f",
           (run->first - run->start) * 1000.0, (run->second - run->start) * 1000.0,
           (double)rated / seconds, cpu / seconds, frames ? cpu * 1000.0 / (double)frames : 0.0,
           median(run->rss, run->rssCount), run->atEnd.peakMb, frames, seconds);
    /* Left out rather than shown as nothing spent when /proc could not be read then. */
    if (run->firstRead)
        printf(" first_cpu_ms=%.0f first_faults=%lu", run->atFirst.cpuSeconds * 1000.0,
               run->atFirst.minorFaults);
    if (run->uncovered >= 0.0)
        printf(" uncover_ms=%.0f", (run->uncovered - run->closed) * 1000.0);
    for (int i = 0; i < windows; ++i)
        printf("%s%.2f", i ? "," : " window_fps=", (double)watched[i].frames / seconds);
    printf("\n");
}

int main(int argc, char **argv)
{
    struct Options options;
    if (!parseOptions(argc, argv, &options))
        return usage();

    struct Screen screen;
    int damageEvent = 0;
    const char *missing = openScreen(&screen, &damageEvent);
    if (missing) {
        fprintf(stderr, "frame-meter: %s\n", missing);
        return 2;
    }

    catchInterrupts();
    if (options.trigger) {
        if (options.gone && hasExited(options.gone)) {
            fprintf(stderr, "frame-meter: there is no process %d\n", (int)options.gone);
            return 1;
        }
        const double start = now();
        const pid_t trigger = launch(options.command, 1);
        if (trigger < 0) {
            fprintf(stderr, "frame-meter: cannot fork: %s\n", strerror(errno));
            return 1;
        }
        double done = -1.0;
        const char *failure = watchTrigger(trigger, start, &screen, damageEvent, &options, &done);
        if (failure) {
            if (waitpid(trigger, NULL, WNOHANG) == 0) /* still running */
                end(trigger);
            fprintf(stderr, "frame-meter: %s: %s\n", options.command[0], failure);
            return 1;
        }
        printf("%s=%.0f\n", options.gone ? "gone_ms" : "first_ms", (done - start) * 1000.0);
        closeScreen(&screen);
        return 0;
    }

    static struct Run run;
    run.start = now();
    run.first = run.second = run.covered = run.windowStart = run.windowEnd = run.closed = run.uncovered = -1.0;
    run.pid = launch(options.command, options.trigger);
    if (run.pid < 0) {
        fprintf(stderr, "frame-meter: cannot fork: %s\n", strerror(errno));
        return 1;
    }

    const char *failure = watch(&run, &screen, damageEvent, &options);
    end(run.pid);
    if (failure) {
        fprintf(stderr, "frame-meter: %s: %s\n", options.command[0], failure);
        return 1;
    }
    report(&run, watchedCount);
    closeScreen(&screen);
    return 0;
}
