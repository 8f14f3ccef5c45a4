/*
 * An OpenGL driver whose buffer swap waits for the display, as vendor drivers with vsync on do
 * and Mesa's software renderer never does: preloaded into a program (LD_PRELOAD), it makes every
 * glXSwapBuffers return only at the next blank of a simulated display, the blanks falling on the
 * multiples of 1/rate seconds of CLOCK_MONOTONIC, the rate in TELLORIN_TEST_REFRESH_HZ (60
 * unless given). Like such a driver, it honours the swap interval each window asks for
 * (GLX_EXT_swap_control, GLX_MESA_swap_control, GLX_SGI_swap_control): a window that asks for 0
 * swaps at once, one that asks for n waits for the n-th blank from now, and one that asks for
 * nothing waits for the next. The extension list says so where the driver's own does not.
 *
 * A program may also find these functions with dlsym on libGL itself, as Wine does, which no
 * preloaded library can come between: so dlsym is wrapped too, and hands out this library's
 * functions by their names. Wine's OpenGL then paces a Windows program the same way. Every other
 * name goes to the C library's dlsym as asked, but for RTLD_NEXT, which it then reads as next
 * after this library, not after the caller: none of the programs tested asks for that.
 */

#define _GNU_SOURCE

#include <GL/glx.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void *(*DlsymFunction)(void *, const char *);
typedef void (*SwapBuffersFunction)(Display *, GLXDrawable);
typedef void (*(*GetProcAddressFunction)(const GLubyte *))(void);
typedef GLXDrawable (*GetCurrentDrawableFunction)(void);
typedef const char *(*QueryExtensionsStringFunction)(Display *, int);

enum { kMaxDrawables = 256, kMaxExtensionLists = 16 };
static const char kSwapControl[] = "GLX_EXT_swap_control";
static const double kDefaultRefreshHz = 60.0;
static const long long kNanoseconds = 1000000000LL;

/* A window's interval is 1 until it asks for another. */
struct Interval
{
    GLXDrawable drawable;
    int interval;
};

static pthread_mutex_t intervalsLock = PTHREAD_MUTEX_INITIALIZER;
static struct Interval intervals[kMaxDrawables];
static int intervalCount = 0;

/* The driver's lists of extensions, each with swap control added, made once and kept. */
struct ExtensionList
{
    const char *driver;
    char *extended;
};

static pthread_mutex_t extensionsLock = PTHREAD_MUTEX_INITIALIZER;
static struct ExtensionList extensionLists[kMaxExtensionLists];
static int extensionListCount = 0;

static DlsymFunction realDlsym(void)
{
    static DlsymFunction real = NULL;
    if (!real)
        real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real)
        real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real;
}

/* The driver's own function of that name, whether or not the program loaded libGL itself. */
static void *driverFunction(const char *name)
{
    static void *library = NULL;
    if (!library)
        library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
    return library ? realDlsym()(library, name) : NULL;
}

static long long periodNs(void)
{
    static long long period = 0;
    if (period == 0) {
        const char *text = getenv("TELLORIN_TEST_REFRESH_HZ");
        double rate = text ? atof(text) : 0.0;
        if (rate <= 0.0)
            rate = kDefaultRefreshHz;
        period = (long long)((double)kNanoseconds / rate);
    }
    return period;
}

/* Until the count-th blank after now. */
static void waitForBlank(int count)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long period = periodNs();
    const long long t = (long long)now.tv_sec * kNanoseconds + now.tv_nsec;
    const long long blank = (t / period + count) * period;
    const struct timespec until = {(time_t)(blank / kNanoseconds), (long)(blank % kNanoseconds)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR)
        ;
}

static int intervalOf(GLXDrawable drawable)
{
    int interval = 1;
    pthread_mutex_lock(&intervalsLock);
    for (int i = 0; i < intervalCount; ++i) {
        if (intervals[i].drawable == drawable)
            interval = intervals[i].interval;
    }
    pthread_mutex_unlock(&intervalsLock);
    return interval;
}

static void setIntervalOf(GLXDrawable drawable, int interval)
{
    pthread_mutex_lock(&intervalsLock);
    int i = 0;
    while (i < intervalCount && intervals[i].drawable != drawable)
        ++i;
    if (i < kMaxDrawables) {
        intervals[i].drawable = drawable;
        intervals[i].interval = interval < 0 ? 0 : interval;
        if (i == intervalCount)
            ++intervalCount;
    }
    pthread_mutex_unlock(&intervalsLock);
}

static GLXDrawable currentDrawable(void)
{
    const GetCurrentDrawableFunction current =
        (GetCurrentDrawableFunction)driverFunction("glXGetCurrentDrawable");
    return current ? current() : None;
}

void glXSwapBuffers(Display *display, GLXDrawable drawable)
{
    const int interval = intervalOf(drawable);
    if (interval > 0)
        waitForBlank(interval);
    const SwapBuffersFunction swap = (SwapBuffersFunction)driverFunction("glXSwapBuffers");
    if (swap)
        swap(display, drawable);
}

/* Mesa's software renderer offers swap control only as the client's, which the list of a screen
 * leaves out (the server offers none): a program asks the list. */
const char *glXQueryExtensionsString(Display *display, int screen)
{
    const QueryExtensionsStringFunction query =
        (QueryExtensionsStringFunction)driverFunction("glXQueryExtensionsString");
    const char *driver = query ? query(display, screen) : NULL;
    if (!driver || strstr(driver, kSwapControl))
        return driver;
    const char *extended = driver;
    pthread_mutex_lock(&extensionsLock);
    int i = 0;
    while (i < extensionListCount && extensionLists[i].driver != driver)
        ++i;
    if (i < extensionListCount) {
        extended = extensionLists[i].extended;
    } else if (i < kMaxExtensionLists) {
        char *made = malloc(strlen(driver) + sizeof kSwapControl + 1);
        if (made) {
            strcpy(made, driver);
            strcat(made, " ");
            strcat(made, kSwapControl);
            extensionLists[i].driver = driver;
            extensionLists[i].extended = made;
            ++extensionListCount;
            extended = made;
        }
    }
    pthread_mutex_unlock(&extensionsLock);
    return extended;
}

void glXSwapIntervalEXT(Display *display, GLXDrawable drawable, int interval)
{
    (void)display;
    setIntervalOf(drawable, interval);
}

int glXSwapIntervalMESA(unsigned int interval)
{
    setIntervalOf(currentDrawable(), (int)interval);
    return 0;
}

int glXSwapIntervalSGI(int interval)
{
    setIntervalOf(currentDrawable(), interval);
    return 0;
}

static void *ownFunction(const char *name);

static void (*procAddress(const char *realName, const GLubyte *name))(void)
{
    void *own = ownFunction((const char *)name);
    if (own)
        return (void (*)(void))own;
    const GetProcAddressFunction real = (GetProcAddressFunction)driverFunction(realName);
    return real ? real(name) : NULL;
}

void (*glXGetProcAddress(const GLubyte *name))(void)
{
    return procAddress("glXGetProcAddress", name);
}

void (*glXGetProcAddressARB(const GLubyte *name))(void)
{
    return procAddress("glXGetProcAddressARB", name);
}

static void *ownFunction(const char *name)
{
    static const struct
    {
        const char *name;
        void *function;
    } own[] = {
        {"glXSwapBuffers", (void *)glXSwapBuffers},
        {"glXQueryExtensionsString", (void *)glXQueryExtensionsString},
        {"glXSwapIntervalEXT", (void *)glXSwapIntervalEXT},
        {"glXSwapIntervalMESA", (void *)glXSwapIntervalMESA},
        {"glXSwapIntervalSGI", (void *)glXSwapIntervalSGI},
        {"glXGetProcAddress", (void *)glXGetProcAddress},
        {"glXGetProcAddressARB", (void *)glXGetProcAddressARB},
    };
    for (size_t i = 0; name && i < sizeof own / sizeof own[0]; ++i) {
        if (strcmp(name, own[i].name) == 0)
            return own[i].function;
    }
    return NULL;
}

void *dlsym(void *handle, const char *name)
{
    void *own = ownFunction(name);
    return own ? own : realDlsym()(handle, name);
}
