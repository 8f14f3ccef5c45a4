/* Holds a file open without sharing it, as another program that has it open may: meanwhile
 * nobody can write, replace or delete it.
 *
 *     hold-file.exe <file>
 *
 * It prints "held" once the file is open and holds it until its standard input ends. The exit
 * status is 1 if the file could not be opened.
 */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "CreateFileA failed: %lu\n", GetLastError());
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    while (getchar() != EOF)
        ;
    CloseHandle(file);
    return 0;
}
