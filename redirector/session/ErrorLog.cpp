#include "redirector/session/ErrorLog.h"

#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>

ErrorLog& ErrorLog::shared() {
    static ErrorLog log;
    return log;
}

QString ErrorLog::filePath() const {
    QString folder =
        m_folder.isEmpty() ? ProgramFolder::path(QCoreApplication::applicationName()) : m_folder;
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QStringLiteral("errorlog.txt");
}

QString ErrorLog::line(const QString& description, const QDateTime& when, const QString& session) {
    return QStringLiteral("Velmar Error: ") + description + QStringLiteral(", ") +
           when.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(", ") +
           when.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(", ") + session;
}

void ErrorLog::append(const QString& description, const QString& session) {
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    // A disk that fills up part-way through a line would leave it torn, and the next line
    // would run on from it: the log gets whole lines or none.
    const qint64 end = file.size();
    const QByteArray bytes =
        (line(description, m_clock(), session) + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size()) file.resize(end);
}
