/* Prints the system's screen-saver-running flag, "1" or "0", as Windows reports it to any
 * program: the flag a saver sets while it runs. The exit status is 0 when the flag could be
 * read, 1 otherwise. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    BOOL running = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) {
        fprintf(stderr, "SystemParametersInfoW failed: %lu\n", GetLastError());
        return 1;
    }
    printf("%d\n", running ? 1 : 0);
    return 0;
}
