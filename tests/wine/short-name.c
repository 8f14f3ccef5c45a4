/* Prints the 8.3 short form of a path, as Windows gives it to a program started by its short
 * name (a command line of an old installer, a launcher that shortens what it starts). The exit
 * status is 0 when the path has one, 1 otherwise.
 *
 *     short-name.exe <path>
 */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t shortPath[MAX_PATH];
    if (!arguments || count != 2) {
        fprintf(stderr, "usage: short-name <path>\n");
        return 2;
    }
    if (!GetShortPathNameW(arguments[1], shortPath, MAX_PATH)) {
        fprintf(stderr, "GetShortPathNameW failed: %lu\n", GetLastError());
        return 1;
    }
    printf("%ls\n", shortPath);
    return 0;
}
