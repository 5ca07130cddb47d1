#pragma once

#include <QString>
#include <QStringList>

class ProfileFile;

// One section of a session file, read and written with the rules older files were made by:
// an integer key holds the number its value starts with (a leading sign honoured, 0 when there
// is none), and a missing or empty one reads as the default; a string key reads as at most its
// first 199 characters. Writes go to the file (or its batch) as text; a write the file refuses
// is remembered, so that a save can tell whether all of it was kept.
class SessionFileSection {
public:
    SessionFileSection(ProfileFile& file, QString section);
    // Writes become "[section] key=value" lines of `record`, and reads give the defaults: what a
    // save would write, without a file.
    SessionFileSection(QStringList& record, QString section);

    int integer(const char* key, int defaultValue) const;
    QString string(const char* key, const QString& defaultValue = {}) const;

    void setInteger(const char* key, int value);
    void setString(const char* key, const QString& value);
    // False once a write was refused.
    bool allWritten() const { return m_allWritten; }

    // The leading decimal number of a value, 0 when there is none; beyond the range of int it
    // stops at its ends.
    static int leadingInteger(const QString& text);

private:
    ProfileFile* m_file = nullptr;
    QStringList* m_record = nullptr;
    QString m_section;
    bool m_allWritten = true;
};
