#pragma once

#include "redirector/session/ExternalProgram.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The sessions' error log "errorlog.txt" in the program's folder, one line per error, and the
// program the user wants started on every error. One for the whole program; failures to write
// or to start are passed over, the session goes on. GUI thread only.
class ErrorLog {
public:
    static ErrorLog& shared();

    // The folder that holds errorlog.txt; until set, the program's folder.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString filePath() const;
    // Where the date and time of each line come from; the system clock until set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // "Velmar Error: <description>, 12-31-2026, 23:59:58, <session>" and CR LF, appended.
    void append(const QString& description, const QString& session);
    static QString line(const QString& description, const QDateTime& when, const QString& session);
    // Starts the command line unless the instance started before still runs.
    bool runProgram(const QString& commandLine) { return m_program.start(commandLine); }
    bool programRunning() { return m_program.isRunning(); }

private:
    QString m_folder;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    ExternalProgram m_program;
};
