/*
 * Checks ReceiveBox over a QPlainTextEdit. Text given to append with an Ink and a Lines mode must
 * read back unchanged from text(), whether flush() comes after each append or once at the end. Ink
 * must stay on its own piece. A character limit set with setMaxChars must drop whole rows from the
 * front.
 */
#include "bench/ui/ReceiveBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Ink = ReceiveBox::Ink;
using Lines = ReceiveBox::Lines;

// One append call's arguments.
struct Append {
    QString text;
    Ink ink = Ink::Plain;
    Lines lines = Lines::SharedBlocks;
};

// Rows of 63 characters each, led by the row number as four hex digits; for example, i=26 gives
// "001a".
QString manyRows(int count) {
    QString rows;
    for (int i = 0; i < count; ++i)
        rows += QStringLiteral("%1  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66   |row|\n")
                    .arg(i, 4, 16, QLatin1Char('0'));
    return rows;
}

} // namespace

class ReceiveBoxTest : public ::testing::Test {
protected:
    QPlainTextEdit edit;
    ReceiveBox box{&edit};
};

// Rows that share the box's blocks read back (and save) as the lines appended, whatever stands
// beside them and whether they arrive in one pass of the event loop or in several.
TEST_F(ReceiveBoxTest, SharedRowsReadBackAsTheLinesAppended) {
    const QString longRow(9000, QLatin1Char('x')); // longer than a block
    // A line separator that came with the data stays one.
    const QString ownSeparator = QStringLiteral("a\u2028b\n");
    struct Case {
        const char* name;
        std::vector<Append> appends;
    };
    const std::vector<Case> cases = {
        {"rows over many blocks", {{manyRows(400)}}},
        {"a row longer than a block", {{"0000 ab\n" + longRow + "\nend\n"}}},
        {"a tag inside the first row",
         {{"row1"}, {" CRC", Ink::Alert}, {"\nrow2\nrow3\n"}, {"TX\nrow\n", Ink::Sent}}},
        {"empty rows", {{"\n\nrow\n\n"}}},
        {"text of its own after rows",
         {{"row1\nrow2\n"}, {ownSeparator, Ink::Plain, Lines::OwnBlocks}}},
        {"text of its own continuing a row",
         {{"row1\nrow2"}, {ownSeparator, Ink::Plain, Lines::OwnBlocks}, {"\nrow3\n"}}},
        {"rows after text of its own",
         {{"text\u2028\nopen", Ink::Plain, Lines::OwnBlocks}, {"row1\nrow2\n", Ink::Sent}}},
    };
    // Each case runs twice, once flushing after every append and once reading the text with no
    // flush.
    for (const bool passEach : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (passEach ? ", a pass each" : ", one pass"));
            // Clearing lets every case start from an empty box.
            box.clear();
            QString expected;
            for (const Append& a : c.appends) {
                box.append(a.text, a.ink, a.lines);
                expected += a.text;
                if (passEach) box.flush();
            }
            EXPECT_EQ(box.text(), expected);
        }
    }
}

TEST_F(ReceiveBoxTest, SharedRowsKeepTheirInkAndTheLimit) {
    box.append(QStringLiteral("0000  01 02"));
    box.append(QStringLiteral(" CRC"), Ink::Alert);
    box.append(QStringLiteral("\n0010  03\n"));
    box.flush();
    QTextCursor tag = edit.document()->find(QStringLiteral("CRC"));
    ASSERT_FALSE(tag.isNull());
    EXPECT_EQ(tag.charFormat().foreground().color(), QColor(0xD0, 0x00, 0x00));
    QTextCursor row = edit.document()->find(QStringLiteral("0010"));
    ASSERT_FALSE(row.isNull());
    // The row after the red tag is not red, so the ink does not spread past its piece.
    EXPECT_NE(row.charFormat().foreground().color(), QColor(0xD0, 0x00, 0x00));

    // Only whole rows go, the newest stay.
    box.clear();
    box.setMaxChars(5000);
    const QString rows = manyRows(1000);
    // 997 is not a multiple of 63, so the slices end mid-row.
    for (qsizetype at = 0; at < rows.size(); at += 997) {
        box.append(rows.mid(at, 997));
        box.flush();
    }
    const QString kept = box.text();
    EXPECT_LE(kept.size(), 5000);
    EXPECT_GT(kept.size(), 2500);
    EXPECT_TRUE(rows.endsWith(kept));
    // All 1000 row numbers, 0000 to 03e7, begin with '0', so a kept text starting with '0' was cut
    // at a row start.
    EXPECT_TRUE(kept.startsWith(QLatin1Char('0'))) << kept.left(80).toStdString();
}
