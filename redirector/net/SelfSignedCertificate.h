#pragma once

#include <QString>

// Makes a key (EC P-256) and a self-signed certificate for it, valid for ten years, with the
// host name as subject and as alternative name beside the loopback names, so that a client on
// this machine can check the name too. The key file is created with mode 0600 and never
// replaces an existing file. False with the reason in `error` when anything fails; no half
// pair is left behind.
bool writeSelfSignedCertificate(const QString& certificatePath, const QString& keyPath,
                                const QString& hostName, QString& error);
