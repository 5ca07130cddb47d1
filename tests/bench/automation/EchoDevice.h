#pragma once

// The Python echo device of echo_device.py, started for one test: on TCP (port() tells where)
// or on a pseudo-terminal linked at a given path. Ended when it goes out of scope.

#include <QProcess>
#include <QString>
#include <QStringList>

class EchoDevice {
public:
    // A device listening on 127.0.0.1.
    static EchoDevice onTcp() { return EchoDevice({QStringLiteral("tcp")}); }
    // A device at the far end of a pseudo-terminal whose port is linked at `link`.
    static EchoDevice onPty(const QString& link) {
        return EchoDevice({QStringLiteral("pty"), link});
    }

    EchoDevice(EchoDevice&&) = delete;
    ~EchoDevice();

    // True once the device said it is ready.
    bool isReady() const { return !m_readyLine.isEmpty(); }
    quint16 port() const { return static_cast<quint16>(m_readyLine.toUShort()); }

    // Where Python is; empty when this machine has none (the tests then skip).
    static QString python();

private:
    explicit EchoDevice(const QStringList& arguments);

    QProcess m_process;
    QString m_readyLine;
};
