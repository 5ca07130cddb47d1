/*
 * Checks that a JUnit report built from one failed sequence step stays well-formed XML when both
 * the step's words and its failure text carry raw control characters. The report is written to an
 * in-memory buffer and read back with Qt's XML stream reader.
 */
#include "bench/automation/SequenceJUnitReport.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A step written with a raw control character in its text still gives a report an XML
// reader takes whole.
TEST(SequenceJUnitReport, ControlCharactersInAStepKeepTheReportReadable) {
    SequenceStep step;
    step.line = 3;
    step.words = "send \"a\x01<&>\"";
    SequenceJUnitReport report(QStringLiteral("rig.seq"));
    // The brace list gives the step, a failed result, 12 ms and the failure text; the \x02 here
    // must be replaced just like the \x01 in the words.
    report.add({&step, false, 12, "got \x02"});

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(report.write(out));

    QXmlStreamReader xml(out.data());
    QStringList names;
    QStringList failures;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"testcase")
            names << xml.attributes().value(QStringLiteral("name")).toString();
        else if (xml.name() == u"failure")
            failures << xml.attributes().value(QStringLiteral("message")).toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Both control characters come back as U+FFFD, while <, & and > survive as text once the
    // reader unescapes them.
    EXPECT_EQ(names, QStringList{QStringLiteral("line 3: send \"a\uFFFD<&>\"")});
    EXPECT_EQ(failures, QStringList{QStringLiteral("got \uFFFD")});
}

} // namespace
