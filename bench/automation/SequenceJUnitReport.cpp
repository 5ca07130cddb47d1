/*
 * Collects one Case per finished step and then writes the whole XML document at once. Step names
 * and details are made fit for XML when they are added; the suite name is made fit when it is
 * written. The counts and the total time come from the collected cases.
 */
#include "bench/automation/SequenceJUnitReport.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// XML 1.0 has no place for control characters other than tab and the line ends; a step
// written with one still gets a readable report.
QString xmlSafe(QString text) {
    // Every other control character becomes U+FFFD; tab, LF and CR stay as they are.
    std::replace_if(
        text.begin(), text.end(),
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; },
        QChar(0xFFFD));
    return text;
}

QString secondsText(double seconds) {
    // Always three decimals: 1234 ms gives "1.234".
    return QString::number(seconds, 'f', 3);
}

} // namespace

void SequenceJUnitReport::add(const SequenceStepResult& result) {
    // The name is "line N: words". The time is turned from ms to seconds, and name and detail are
    // made fit for XML here, so write only copies them.
    m_cases.push_back({xmlSafe(QStringLiteral("line %1: %2")
                                   .arg(result.step->line)
                                   .arg(QString::fromStdString(result.step->words))),
                       result.passed, static_cast<double>(result.ms) / 1000.0,
                       xmlSafe(QString::fromStdString(result.detail))});
}

bool SequenceJUnitReport::write(QIODevice& out) const {
    // The failure count and the summed time feed the suite attributes written below.
    const auto failures =
        std::count_if(m_cases.begin(), m_cases.end(), [](const Case& c) { return !c.passed; });
    double total = 0;
    for (const Case& c : m_cases)
        total += c.seconds;

    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Both testsuites and its one testsuite carry the same test and failure counts; errors is
    // always 0.
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(m_cases.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), xmlSafe(m_suiteName));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(m_cases.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("time"), secondsText(total));
    for (const Case& c : m_cases) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("classname"), xmlSafe(m_suiteName));
        xml.writeAttribute(QStringLiteral("name"), c.name);
        xml.writeAttribute(QStringLiteral("time"), secondsText(c.seconds));
        if (!c.passed) {
            xml.writeStartElement(QStringLiteral("failure"));
            // The detail goes both into the message attribute and into the element text.
            xml.writeAttribute(QStringLiteral("message"), c.detail);
            xml.writeCharacters(c.detail);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    // The writer's error flag covers a device that refused some of the output.
    return !xml.hasError();
}
