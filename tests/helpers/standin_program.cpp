// Stands in for the program under the watchdog: takes the instance lock named by
// $STANDIN_LOCK, appends its pid and arguments (NUL-separated, one run per line) to
// $STANDIN_RECORD, and then waits until it is killed. Each run is the pid and the
// arguments, each ended by NUL, and then the record separator byte 0x1e.
//
// Ways to misbehave, for the guard's pacing:
//   $STANDIN_STARTS  a file that gets one line "PID MILLISECONDS" (monotonic clock) the moment
//                    the stand-in starts, before anything else
//   $STANDIN_EXIT    set: ends at once after that line, without the lock
//   $STANDIN_LOCK_DELAY_MS  waits this long before taking the lock
#include "platform/linux/file_instance_lock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (const char *starts = std::getenv("STANDIN_STARTS")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE *f = std::fopen(starts, "ab")) {
            std::fprintf(f, "%d %lld\n", int(getpid()), (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
            std::fclose(f);
        }
        if (std::getenv("STANDIN_EXIT"))
            return 0;
    }
    if (const char *delay = std::getenv("STANDIN_LOCK_DELAY_MS")) {
        const long ms = std::atol(delay);
        timespec ts{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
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
