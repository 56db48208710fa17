// Stands in for the program under the watchdog: takes the instance lock named by
// $STANDIN_LOCK, appends its pid and arguments (NUL-separated, one run per line) to
// $STANDIN_RECORD, and then waits until it is killed. Each run is the pid and the
// arguments, each ended by NUL, and then the record separator byte 0x1e.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *lock = std::getenv("STANDIN_LOCK");
    const char *record = std::getenv("STANDIN_RECORD");
    if (!lock || !record)
        return 2;
    const int fd = open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
        return 3; // another instance holds it
    if (FILE *f = std::fopen(record, "ab")) {
        std::fprintf(f, "%d", int(getpid()));
        std::fputc('\0', f);
        for (int i = 1; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
        std::fputc('\x1e', f);
        std::fclose(f);
    }
    for (;;)
        pause();
}
