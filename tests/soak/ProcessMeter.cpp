/*
 * Samples the test's own process and reports the change between two samples. now() counts the
 * entries of /proc/self/fd and /proc/self/task, reads VmRSS from /proc/self/status, adds user and
 * system CPU time from getrusage and reads a monotonic clock. change() formats a before and after
 * pair as one line, and recordFigure() prints a figure and records it as a test property.
 */
#include "tests/soak/ProcessMeter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Counts every entry except . and .., system entries included; a folder that cannot be read counts
// as zero.
int entries(const char* folder) {
    return int(QDir(QString::fromLatin1(folder))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Returns 0 when the status file cannot be opened or has no VmRSS line.
qint64 readResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

ProcessSample ProcessSample::now() {
    ProcessSample sample;
    sample.descriptors = entries("/proc/self/fd");
    sample.threads = entries("/proc/self/task");
    sample.residentKiB = readResidentKiB();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // RUSAGE_SELF covers all threads of the process, so a single spinning thread shows up here.
    sample.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    // A monotonic clock keeps wall spans from jumping when the system time is changed.
    sample.wallSeconds = double(clock.tv_sec) + double(clock.tv_nsec) / 1e9;
    return sample;
}

QString ProcessSample::change(const ProcessSample& before, const ProcessSample& after) {
    return QStringLiteral("descriptors %1 -> %2, threads %3 -> %4, RSS %5 -> %6 KiB, "
                          "CPU %7 s in %8 s")
        .arg(before.descriptors)
        .arg(after.descriptors)
        .arg(before.threads)
        .arg(after.threads)
        .arg(before.residentKiB)
        .arg(after.residentKiB)
        .arg(after.cpuSeconds - before.cpuSeconds, 0, 'f', 2)
        .arg(after.wallSeconds - before.wallSeconds, 0, 'f', 1);
}

void recordFigure(const char* name, const QString& value) {
    std::printf("[ figure   ] %s: %s\n", name, qPrintable(value));
    ::testing::Test::RecordProperty(name, value.toStdString());
}
