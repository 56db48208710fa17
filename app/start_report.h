#pragma once

// The start-up benchmark's report: the program and the benchmark's bare Qt window print the
// same lines. Header-only, since that window links nothing of the program.

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <ctime>

namespace startReport {

inline qint64 nowNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The launch moment the benchmark puts in SORVANEL_REPORT_READY (nanoseconds since the Unix
// epoch); `fallback` for anything else.
inline qint64 launchMoment(const QByteArray &value, qint64 fallback)
{
    bool ok = false;
    const qint64 launchedAt = value.toLongLong(&ok);
    return ok && launchedAt > 0 ? launchedAt : fallback;
}

// "WHO MOMENT after … ms (… ms of processor time)": the processor time as well, which a busy
// machine does not stretch as it does the wall clock.
inline void print(const char *who, const char *moment, qint64 from)
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("%s %s after %.1f ms (%.1f ms of processor time)\n", who, moment, double(nowNanoseconds() - from) / 1e6,
                double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    std::fflush(stdout);
}

} // namespace startReport
