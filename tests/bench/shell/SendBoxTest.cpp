/*
 * Checks the send box of each pane in turn: the parameter picks the network or the serial widgets
 * through PaneBoxes. The tests drive the send-as-hex check box, typed keys and the clipboard. They
 * read both the visible box and its hidden twin, which holds the text behind a hex view. focus()
 * gives the box keyboard focus first, so that key clicks reach it.
 */
#include "FormNetFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The four widgets of one pane: the visible box, the hidden box with the text behind a hex view,
// the hex check box and the pane's hint label.
struct PaneBoxes {
    QPlainTextEdit* memo;
    QPlainTextEdit* hidden;
    QCheckBox* asHex;
    QLabel* hint;
};

} // namespace

class SendBoxTest : public FormNetTest, public ::testing::WithParamInterface<bool> {
protected:
    PaneBoxes pane() const {
        // true selects the serial pane's widgets, whose names end in _L; false selects the network
        // pane's.
        if (GetParam())
            return {form->MemoSend_L, form->MemoSend_LHind, form->CheckBox_SendAsHex_L,
                    form->HintLabelL};
        return {form->MemoSend, form->MemoSend_Hind, form->CheckBox_SendAsHex, form->HintLabel};
    }
    // The user is in the box, as when typing or pasting.
    void focus(QPlainTextEdit* memo) {
        memo->setFocus();
        // Checks that the window really moved focus to the box; otherwise the key clicks that
        // follow would reach another widget.
        ASSERT_EQ(form->focusWidget(), memo);
        memo->moveCursor(QTextCursor::End);
    }
};

TEST_P(SendBoxTest, SendAsHexShowsTheBytesAndGivesTheTextBack) {
    const PaneBoxes p = pane();
    // Leading spaces and the final line break are dropped: "  AB\n" shows as the pairs 41 42, and
    // the hidden box keeps "AB".
    p.memo->setPlainText("  AB\n");
    p.asHex->setChecked(true);
    EXPECT_EQ(p.memo->toPlainText(), "41 42");
    EXPECT_EQ(p.hidden->toPlainText(), "AB");
    p.asHex->setChecked(false);
    EXPECT_EQ(p.memo->toPlainText(), "AB");
    EXPECT_EQ(p.hidden->toPlainText(), "");

    // A long text stays one line of pairs; a non-ASCII character becomes its UTF-8 bytes.
    const QString text = QString(30, QLatin1Char('a')) + QStringLiteral("中");
    p.memo->setPlainText(text);
    p.asHex->setChecked(true);
    EXPECT_FALSE(p.memo->toPlainText().contains('\n'));
    // The last 'a' is 61, and 中 is E4 B8 AD in UTF-8.
    EXPECT_TRUE(p.memo->toPlainText().endsWith("61 E4 B8 AD"));
    p.asHex->setChecked(false);
    EXPECT_EQ(p.memo->toPlainText(), text);
}

TEST_P(SendBoxTest, HexThatTextCannotHoldStaysHexWhenUncheckedAndSaysWhy) {
    const PaneBoxes p = pane();
    p.asHex->setChecked(true);
    // Each view holds bytes that text cannot carry: a zero byte, a CR (0D), or C3 28, which is not
    // valid UTF-8. The box stays checked and unchanged, and the hint gives the reason.
    for (const char* view : {"00 41 00 0D 0A FF", "41 0D 42", "C3 28"}) {
        p.memo->setPlainText(QString::fromLatin1(view));
        p.hint->clear();
        p.asHex->setChecked(false);
        EXPECT_TRUE(p.asHex->isChecked()) << view;
        EXPECT_EQ(p.memo->toPlainText(), view);
        EXPECT_EQ(p.hint->text(), "保持十六进制：数据含零字节、回车符或非文本字节");
    }
    // Bytes that are text go back to text, line feeds included.
    p.memo->setPlainText("41 0A E4 B8 AD");
    p.asHex->setChecked(false);
    EXPECT_FALSE(p.asHex->isChecked());
    EXPECT_EQ(p.memo->toPlainText(), "A\n中");
}

TEST_P(SendBoxTest, EditsWhileCheckedReachTheHiddenText) {
    const PaneBoxes p = pane();
    p.memo->setPlainText("AB");
    p.asHex->setChecked(true);
    focus(p.memo);
    // Backspace removes the 2 of 42 and the 3 completes 43, so the hidden text follows as "AC".
    QTest::keyClick(p.memo, Qt::Key_Backspace);
    QTest::keyClicks(p.memo, "3");
    EXPECT_EQ(p.memo->toPlainText(), "41 43");
    EXPECT_EQ(p.hidden->toPlainText(), "AC");
    p.asHex->setChecked(false);
    EXPECT_EQ(p.memo->toPlainText(), "AC");
}

TEST_P(SendBoxTest, TypedAndPastedHexIsTidied) {
    const PaneBoxes p = pane();
    p.memo->clear();
    p.asHex->setChecked(true);
    focus(p.memo);
    // Lower-case digits are upper-cased and paired with a space: abcd becomes AB CD.
    QTest::keyClicks(p.memo, "abcd");
    EXPECT_EQ(p.memo->toPlainText(), "AB CD");
    // Keys that hex text never holds are refused: letters past F, punctuation, Ctrl+Enter.
    QTest::keyClicks(p.memo, "xz,.");
    QTest::keyClick(p.memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(p.memo->toPlainText(), "AB CD");

    p.memo->clear();
    QApplication::clipboard()->setText("123456");
    QTest::keyClick(p.memo, Qt::Key_V, Qt::ControlModifier);
    // After the first pair, the pasted digits stay single, and each is read as one byte: 12 gives
    // 0x12, 3 gives 0x03, and so on.
    EXPECT_EQ(p.memo->toPlainText(), "12 3 4 5 6");
    EXPECT_EQ(p.hidden->toPlainText(), QString::fromLatin1("\x12\x03\x04\x05\x06"));
}

TEST_P(SendBoxTest, ViewThatIsNotHexLeavesTheHiddenTextEmpty) {
    const PaneBoxes p = pane();
    p.asHex->setChecked(true);
    focus(p.memo);
    // Text starting with "/" is left as typed and stands for no bytes; no error is raised.
    QTest::keyClicks(p.memo, "41");
    p.memo->setPlainText("/41 42");
    EXPECT_EQ(p.memo->toPlainText(), "/41 42");
    EXPECT_EQ(p.hidden->toPlainText(), "");
    // Set by code with a line break: the token "42\n43" is no number.
    form->setFocus();
    p.memo->setPlainText("41 42\n43");
    EXPECT_EQ(p.hidden->toPlainText(), "");
}

TEST_P(SendBoxTest, PlainModeTakesEveryKeyButCtrlEnter) {
    const PaneBoxes p = pane();
    p.memo->clear();
    focus(p.memo);
    QTest::keyClicks(p.memo, "xyz!");
    // Ctrl+Enter adds nothing, because it sends the box; plain Enter adds the line break.
    QTest::keyClick(p.memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(p.memo, Qt::Key_Return);
    EXPECT_EQ(p.memo->toPlainText(), "xyz!\n");
}

INSTANTIATE_TEST_SUITE_P(BothPanes, SendBoxTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Serial" : "Network"; });
