#pragma once

#include <QString>

// A program started on its own (not waited for), of which at most one instance runs at a
// time: a start while the previous one still runs is skipped, so that a storm of errors cannot
// start hundreds of processes. GUI thread only.
class ExternalProgram {
public:
    ExternalProgram() = default;
    ExternalProgram(const ExternalProgram&) = delete;
    ExternalProgram& operator=(const ExternalProgram&) = delete;
    ~ExternalProgram();

    // Starts the command line (program and arguments, quoted as a shell would, but never run
    // through a shell). False when the previous instance still runs or the start failed.
    bool start(const QString& commandLine);
    bool isRunning();

private:
    void forget();

    // Refers to the running instance whatever becomes of its process id; -1 when none.
    int m_processFd = -1;
};
