#pragma once

#include <QString>

#include <cstdio>

// The program's own certificate, norvex.crt and norvex.key in the folder of default.vmr: made
// on first use, then reused, so that its fingerprint stays what clients were told. GUI thread
// only.
class OwnCertificate {
public:
    // The folder that holds the pair; until set, the program's folder.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString certificatePath() const;
    QString keyPath() const;
    // Makes the pair when neither file exists. False with the reason when it cannot be made,
    // or when only one of the two is there (a lone half is never replaced silently).
    bool ensure(QString& error) const;
    // The certificate's SHA-256 fingerprint (made first when needed); empty with `error` set
    // when there is none.
    QString fingerprint(QString& error) const;

    static OwnCertificate& shared();

private:
    QString filePath(const char* name) const;

    QString m_folder;
};

// `norvex --fingerprint`: prints the own certificate's fingerprint (making the pair when
// needed) on `out` and returns 0; the reason on `err` and 1 when there is none.
int printOwnFingerprint(const QString& folder, std::FILE* out = stdout, std::FILE* err = stderr);
