#pragma once

// What a soak test watches in its own process, read from /proc: open descriptors, threads,
// resident memory and the CPU time all threads have used. Samples before and after a long run
// show leaks (descriptors, threads, memory) and spinning threads (CPU time far above the work).

#include <QString>

struct ProcessSample {
    int descriptors = 0; // entries of /proc/self/fd
    int threads = 0;     // entries of /proc/self/task
    qint64 residentKiB = 0;
    double cpuSeconds = 0;  // user and system time of every thread so far
    double wallSeconds = 0; // a monotonic clock

    static ProcessSample now();
    // "descriptors 12 -> 12, threads 3 -> 3, RSS 41000 -> 41200 KiB, CPU 0.31 s in 9.8 s"
    static QString change(const ProcessSample& before, const ProcessSample& after);
};

// Prints a figure of a soak run to the test's output and its XML report.
void recordFigure(const char* name, const QString& value);
