// Stands in for the program under the watchdog: takes the instance lock named by
// $STANDIN_LOCK, appends its pid and arguments (NUL-separated, one run per line) to
// $STANDIN_RECORD, and then waits until it is killed. Each run is the pid and the
// arguments, each ended by NUL, and then the record separator byte 0x1e.
#include "platform/file_instance_lock.h"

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
    // Takes the lock exactly as the program does.
    platform::FileInstanceLock instance(QString::fromLocal8Bit(lock));
    if (instance.tryLock() != platform::InstanceLock::Attempt::held)
        return 3; // another instance holds it, or nobody can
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
