/*
 * Checks TContextPopupMenu against a QPlainTextEdit. DoPopup sets which items are enabled from the
 * edit's selection. OnClick with an item's tag replaces the selection with its conversion as one
 * undoable step.
 */
#include "bench/ui/TContextPopupMenu.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// The anchor stays at from and the cursor ends at to.
void select(QPlainTextEdit& edit, int from, int to) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

} // namespace

TEST(TContextPopupMenu, ConvertsTheSelectionAsOneUndoableStep) {
    struct Case {
        const char* text;
        int tag;
        const char* result;
    } cases[] = {
        {"AB", TContextPopupMenu::AsciiToHex, "41 42"},
        {"41 42 00 43", TContextPopupMenu::HexToAscii, "AB"},
        {"ff 10", TContextPopupMenu::HexToDec, "255 16"},
        {"3", TContextPopupMenu::HexToBinary, "0011"},
        {"中", TContextPopupMenu::AsciiToHex, "E4 B8 AD"},
    };
    TContextPopupMenu menu;
    for (const Case& c : cases) {
        QPlainTextEdit edit;
        // The angle brackets around the sample must survive, showing that only the selection
        // changes.
        edit.setPlainText(QStringLiteral("<") + QString::fromUtf8(c.text) + QStringLiteral(">"));
        // The length counts UTF-16 units, so "中" selects one unit while converting to three UTF-8
        // bytes.
        const int length = static_cast<int>(QString::fromUtf8(c.text).size());
        select(edit, 1, 1 + length);
        menu.DoPopup(&edit);
        ASSERT_TRUE(menu.item(c.tag)->isEnabled());
        menu.OnClick(c.tag);
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("<%1>").arg(c.result)) << c.text;
        // A single undo restores the original text.
        edit.undo();
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("<%1>").arg(QString::fromUtf8(c.text)));
    }
}

TEST(TContextPopupMenu, ItemsFollowTheSelectionAndTheEnhancedFlag) {
    TContextPopupMenu menu;
    ASSERT_EQ(menu.actions().size(), TContextPopupMenu::ItemCount);
    EXPECT_EQ(menu.item(0)->text(), "撤消(&U)");
    // A separator with text is drawn as a heading reading "-" by some styles.
    for (int tag : {1, 6, 8}) {
        EXPECT_TRUE(menu.item(tag)->isSeparator()) << tag;
        EXPECT_EQ(menu.item(tag)->text(), "") << tag;
    }
    EXPECT_EQ(menu.item(12)->text(), "HEX -> BINARY");

    QPlainTextEdit edit;
    edit.setPlainText("12");
    menu.DoPopup(&edit);
    // With no selection these items are off, while Paste and SelectAll stay on.
    for (int tag : {2, 3, 5, 9, 10, 11, 12})
        EXPECT_FALSE(menu.item(tag)->isEnabled()) << tag;
    EXPECT_TRUE(menu.item(TContextPopupMenu::Paste)->isEnabled());
    EXPECT_TRUE(menu.item(TContextPopupMenu::SelectAll)->isEnabled());

    // Turning the enhanced flag off hides tag 8 and every tag after it.
    menu.SetEnhanced(false);
    for (int tag = 8; tag < TContextPopupMenu::ItemCount; ++tag)
        EXPECT_FALSE(menu.item(tag)->isVisible()) << tag;
    EXPECT_TRUE(menu.item(TContextPopupMenu::SelectAll)->isVisible());
}
