#pragma once

#include "redirector/net/TlsSettings.h"

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <memory>

class OwnCertificate;

// What one session's TLS connections present and what they accept, made once at activation
// from the session's settings, so that a missing file or a key open to others is refused
// then, with its reason, and never at a connection. Read-only afterwards; shared by the
// session's connections.
class TlsPolicy {
public:
    enum class Role { Server, Client };

    // Null with the reason in `error` when a file cannot be used or the fingerprint is not one.
    // `own` supplies the certificate where the settings name none.
    static std::shared_ptr<const TlsPolicy> prepare(const TlsSettings& settings, Role role,
                                                    const OwnCertificate& own, QString& error);

    Role role() const { return m_role; }
    const QSslConfiguration& configuration() const { return m_configuration; }
    // Why a peer with `certificate` (null: none shown) and these verification errors is not
    // served; empty when it is. A set fingerprint alone decides; otherwise the errors do.
    QString refusal(const QSslCertificate& certificate, const QList<QSslError>& errors) const;

private:
    Role m_role = Role::Server;
    QSslConfiguration m_configuration;
    QByteArray m_peerFingerprint; // empty: the chain decides
    bool m_peerRequired = false;  // a server that asks each client for a certificate
};
