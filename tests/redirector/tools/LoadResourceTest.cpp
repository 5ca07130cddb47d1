/*
 * Tests ApplyResourceStrings, which walks a window's widgets and replaces the texts of those whose
 * TagProperty or numeric text names a known string, giving them the caption font. The fixture
 * builds a main window tagged "5013" with a bold design font and a group box tagged 5000 under its
 * central widget; each test adds controls, applies the strings and checks texts, fonts, access
 * keys and what was left alone. Other top-level windows, MDI sessions and drop-down lists that
 * were never built are expected to stay untouched until they are handled on their own.
 */
#include "redirector/tools/LoadResource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <vector>

// Readable fonts in failure messages.
void PrintTo(const QFont& font, std::ostream* out) {
    *out << font.toString().toStdString();
}

namespace {

// Sets the tag and the design-time text; a group box has a title rather than a text, so it is
// chosen at compile time.
template <typename Widget>
Widget* tagged(Widget* widget, const QVariant& tag, const QString& designText = {}) {
    widget->setProperty(TagProperty, tag);
    if constexpr (std::is_base_of_v<QGroupBox, Widget>)
        widget->setTitle(designText);
    else
        widget->setText(designText);
    return widget;
}

// The caption font every translated control should end up with: the first family entry, 8 points
// and not bold, which differs from the fixture's 14-point bold design font.
void expectCaptionFont(const QWidget* widget) {
    EXPECT_EQ(widget->font().families().value(0), "Ms Sans Serif");
    EXPECT_EQ(widget->font().pointSize(), 8);
    EXPECT_FALSE(widget->font().bold());
}

// A window as the redirector builds them: numbers in the tags, a design font that the
// controls inherit, controls nested in a frame.
class LoadResourceTest : public ::testing::Test {
protected:
    LoadResourceTest() {
        // The window's tag is a string; the title check expects it to become "Client I/O Options".
        m_window.setProperty(TagProperty, "5013");
        m_window.setWindowTitle("design title");
        // Children inherit this font unless they are given one, which lets the tests tell
        // translated controls from untouched ones.
        m_window.setFont(m_designFont);
        m_window.setCentralWidget(m_central);
    }

    QFont m_designFont{"Serif", 14, QFont::Bold};
    QMainWindow m_window;
    // m_central is declared before m_frame, so it exists when m_frame's initializer uses it as the
    // parent; the window takes ownership of it in the constructor.
    QWidget* m_central = new QWidget;
    QGroupBox* m_frame = tagged(new QGroupBox(m_central), 5000, "Frame1");
};

TEST_F(LoadResourceTest, TaggedControlsGetTextsAndFont) {
    auto* connector = tagged(new QLabel(m_frame), "2202", "Label1");
    auto* port = new QComboBox(m_frame);
    auto* virtualPort = tagged(new QCheckBox(m_frame), "5002", "chkVPort");
    // The leading space checks that a tag with surrounding blanks still counts as a number.
    auto* client = tagged(new QRadioButton(m_frame), " 5006", "Option");
    auto* ok = tagged(new QPushButton(m_central), 1207, "Command1");
    auto* host = new QLineEdit(m_central);
    // An edit box has no caption, so its number goes in the tool tip instead.
    host->setToolTip("5122");

    ApplyResourceStrings(&m_window);

    EXPECT_EQ(m_window.windowTitle(), "Client I/O Options");
    EXPECT_EQ(m_frame->title(), "Serial Port");
    EXPECT_EQ(connector->text(), "&Connector");
    EXPECT_EQ(virtualPort->text(), "Create Virtual COM port");
    EXPECT_EQ(client->text(), "PC act as TCP Client");
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(host->toolTip(), "Enter the IP Address of the computer that you want to ping.");
    for (const QWidget* widget : {(QWidget*)m_frame, (QWidget*)connector, (QWidget*)virtualPort,
                                  (QWidget*)client, (QWidget*)ok})
        expectCaptionFont(widget);

    // Access keys: the button's letter clicks it, the label's moves the focus to its list.
    EXPECT_EQ(ok->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    // The label's buddy is the combo box created right after it in the same frame, and the label's
    // & letter moves focus there.
    EXPECT_EQ(connector->buddy(), port);
}

// The controls sit in a tagged frame: the font the frame gets must not reach them either.
TEST_F(LoadResourceTest, ControlsWithoutUsableTagKeepTheirDesign) {
    // Each entry fails in a different way: no value, empty, zero, a fraction, not a number,
    // negative, and numbers with no string.
    const QVariant unusable[] = {QVariant(), "", "0", "0.4", "abc", "-5000", "4999", 99999};
    std::vector<QLabel*> labels;
    std::vector<QPushButton*> buttons;
    for (const QVariant& tag : unusable) {
        labels.push_back(tagged(new QLabel(m_frame), tag, "design label"));
        buttons.push_back(tagged(new QPushButton(m_frame), tag, "design button"));
    }
    auto* edit = new QLineEdit("design edit", m_frame);
    // The tag is valid, but a line edit has no caption to replace, so neither its text nor its
    // font may change.
    edit->setProperty(TagProperty, 5000); // a tag on a control without a caption
    edit->setToolTip("a tip");
    auto* textBox = new QLineEdit(m_central);
    textBox->setToolTip("4999");

    ApplyResourceStrings(&m_window);

    for (std::size_t i = 0; i < std::size(unusable); ++i) {
        const QString tag = unusable[i].toString();
        EXPECT_EQ(labels[i]->text(), "design label") << tag.toStdString();
        EXPECT_EQ(labels[i]->font(), m_designFont) << tag.toStdString();
        EXPECT_EQ(buttons[i]->text(), "design button") << tag.toStdString();
        EXPECT_EQ(buttons[i]->font(), m_designFont) << tag.toStdString();
    }
    EXPECT_EQ(edit->text(), "design edit");
    EXPECT_EQ(edit->font(), m_designFont);
    EXPECT_EQ(edit->toolTip(), "a tip");
    EXPECT_EQ(textBox->toolTip(), "4999");
    // The frame is still translated, which shows the children kept the design font even though
    // their parent's font changed.
    EXPECT_EQ(m_frame->title(), "Serial Port");

    QDialog untitled;
    // A tag of "0" on a top-level window leaves its title alone.
    untitled.setProperty(TagProperty, "0");
    untitled.setWindowTitle("Norvex");
    ApplyResourceStrings(&untitled);
    EXPECT_EQ(untitled.windowTitle(), "Norvex");
}

TEST_F(LoadResourceTest, ComboBoxGetsTheFontOnly) {
    auto* combo = new QComboBox(m_central);
    combo->setProperty(TagProperty, 5000);
    combo->setEditable(true);
    combo->addItems({"None", "COM1"});
    // The edit text "COM7" is not among the items, so a reset of the edit text or items would show
    // up in the checks below.
    combo->setEditText("COM7");

    ApplyResourceStrings(&m_window);

    expectCaptionFont(combo);
    // The embedded line edit must show the same font as the box around it.
    EXPECT_EQ(combo->lineEdit()->font(), combo->font());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "None");
    EXPECT_EQ(combo->currentText(), "COM7");
}

// Qt builds a combo box's drop-down as a separate top-level child window, so finding such a direct
// child tells whether the list has been built.
bool hasDropDown(const QComboBox* combo) {
    const QList<QWidget*> children = combo->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* child) { return child->isWindow(); });
}

// Hundreds of session windows each have several lists that are seldom opened: their drop-down
// lists are built when first needed, and then show the caption font like those built before.
TEST_F(LoadResourceTest, ComboBoxDropDownListsShowTheCaptionFont) {
    auto* unopened = new QComboBox(m_frame);
    auto* opened = new QComboBox(m_central);
    for (QComboBox* combo : {unopened, opened})
        combo->addItems({"COM1", "COM256"});
    // Calling view() builds the list early, so this box covers lists that already exist.
    opened->view(); // its list exists before the strings are applied

    ApplyResourceStrings(&m_window);

    // Applying the strings must not force the unopened box's list into being.
    EXPECT_FALSE(hasDropDown(unopened));
    for (QComboBox* combo : {unopened, opened}) {
        expectCaptionFont(combo);
        // For the unopened box this call builds the list now, and the new list must still get the
        // caption font.
        expectCaptionFont(combo->view());
    }

    // On a window already shown, the box is measured again for its new font.
    QWidget window;
    auto* shown = new QComboBox(&window);
    shown->addItems({"COM1", "COM256"});
    shown->setFont(QFont("Serif", 30));
    // The window is shown before the strings are applied, so its size hint was measured with the
    // 30-point font.
    window.show();
    const int largeHeight = shown->sizeHint().height();
    ApplyResourceStrings(&window);
    expectCaptionFont(shown);
    // A smaller size hint shows the box was measured again after its font changed.
    EXPECT_LT(shown->sizeHint().height(), largeHeight);
}

TEST_F(LoadResourceTest, MenuItemsWithNumbersGetTheirCaptions) {
    QMenu* file = m_window.menuBar()->addMenu("2102");
    QAction* fileNew = file->addAction("2103");
    // Separators and the literal "-" action have no number and must stay as they are.
    QAction* bar = file->addSeparator();
    QAction* dash = file->addAction("-");
    QAction* exit = file->addAction("2107");
    // The menu is a child of the window but not in the menu bar; its non-numeric title stays while
    // its numbered actions are translated.
    auto* popUp = new QMenu("PopUp", &m_window); // the tray menu, outside the menu bar
    QAction* open = popUp->addAction("2130");
    QAction* about = popUp->addAction("2128");
    // "4999" is numeric but names no string, so the action keeps it as its text.
    QAction* unknown = popUp->addAction("4999");

    ApplyResourceStrings(&m_window);

    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(fileNew->text(), "&New");
    EXPECT_TRUE(bar->isSeparator());
    EXPECT_EQ(dash->text(), "-");
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_EQ(popUp->title(), "PopUp");
    EXPECT_EQ(open->text(), "&Open");
    EXPECT_EQ(about->text(), "&About...");
    EXPECT_EQ(unknown->text(), "4999");
}

TEST_F(LoadResourceTest, OtherWindowsApplyTheirOwnStrings) {
    // A dialog owned by the window, and a session window inside the main window's MDI area.
    auto* dialog = new QDialog(&m_window);
    auto* dialogLabel = tagged(new QLabel(dialog), 5011, "Enter Password:");
    auto* area = new QMdiArea(m_central);
    auto* session = new QWidget;
    auto* sessionFrame = tagged(new QGroupBox(session), 5000, "Frame1");
    area->addSubWindow(session);
    // The dialog is a separate top-level window, so its label must keep both its text and the font
    // it had before.
    const QFont dialogFont = dialogLabel->font();

    ApplyResourceStrings(&m_window);

    EXPECT_EQ(dialogLabel->text(), "Enter Password:");
    EXPECT_EQ(dialogLabel->font(), dialogFont);
    // A session inside the MDI area is not reached from the main window's call.
    EXPECT_EQ(sessionFrame->title(), "Frame1");

    // Applying the strings to the session itself reaches its frame.
    ApplyResourceStrings(session);
    EXPECT_EQ(sessionFrame->title(), "Serial Port");

    // A null window must be accepted without effect or crash.
    ApplyResourceStrings(nullptr);
}

TEST_F(LoadResourceTest, TabsToolbarButtonsAndListColumns) {
    auto* tabs = new QTabBar(m_central);
    tabs->addTab("tab");
    // A tab's tag is its tab data; its tool tip "5001" is translated separately.
    tabs->setTabData(0, 5000);
    tabs->setTabToolTip(0, "5001");
    // A tab without tab data keeps its text.
    tabs->addTab("plain");
    auto* toolbar = m_window.addToolBar("tools");
    QAction* ping = toolbar->addAction("ping");
    ping->setToolTip("5122");
    auto* list = new QTreeWidget(m_central);
    list->setHeaderLabels({"a", "b"});
    // A list column's number is kept in the header item's UserRole data for that column; column 1
    // has none and keeps "b".
    list->headerItem()->setData(0, Qt::UserRole, "5101");

    ApplyResourceStrings(&m_window);

    EXPECT_EQ(tabs->tabText(0), "Serial Port");
    EXPECT_EQ(tabs->tabToolTip(0), "TCP/IP Port");
    EXPECT_EQ(tabs->tabText(1), "plain");
    EXPECT_EQ(ping->toolTip(), "Enter the IP Address of the computer that you want to ping.");
    EXPECT_EQ(list->headerItem()->text(0), "Connected Clients:");
    EXPECT_EQ(list->headerItem()->text(1), "b");
    for (const QWidget* widget : {(QWidget*)tabs, (QWidget*)toolbar, (QWidget*)list})
        expectCaptionFont(widget);
}

} // namespace
