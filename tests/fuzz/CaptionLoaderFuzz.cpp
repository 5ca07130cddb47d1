// The caption loader on windows whose tags, tool tips and menu captions hold any text: it never
// fails, and a label shows the string its tag names, or keeps its design caption when the tag
// names none.

#include "redirector/tools/LoadResource.h"
#include "redirector/tools/NumericValue.h"
#include "redirector/tools/StringTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

constexpr char DesignText[] = "design";

// A tag as a window might carry it: a string number, often one the table has, or any text.
QString anyTag(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return QString::number(input.ConsumeIntegralInRange(0, 6000));
    case 1:
        return QString::number(input.ConsumeIntegral<int>());
    default:
        return QString::fromUtf8(input.ConsumeRandomLengthString(24));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    startFuzzApplication();
    FuzzedDataProvider input(data, size);

    QMainWindow window;
    window.setProperty(TagProperty, anyTag(input));
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* label = new QLabel(QString::fromLatin1(DesignText));
    const QString labelTag = anyTag(input);
    label->setProperty(TagProperty, labelTag);
    layout->addWidget(label);
    auto* frame = new QGroupBox(QString::fromLatin1(DesignText));
    frame->setProperty(TagProperty, anyTag(input));
    auto* inner = new QVBoxLayout(frame);
    auto* button = new QPushButton(QString::fromLatin1(DesignText));
    button->setProperty(TagProperty, anyTag(input));
    button->setToolTip(anyTag(input));
    inner->addWidget(button);
    auto* edit = new QLineEdit;
    edit->setToolTip(anyTag(input));
    inner->addWidget(edit);
    layout->addWidget(frame);
    auto* tabs = new QTabBar;
    tabs->addTab(QString::fromLatin1(DesignText));
    tabs->setTabData(0, anyTag(input));
    tabs->setTabToolTip(0, anyTag(input));
    layout->addWidget(tabs);
    auto* list = new QTreeWidget;
    list->setColumnCount(2);
    list->headerItem()->setData(1, Qt::UserRole, anyTag(input));
    layout->addWidget(list);
    auto* toolbar = new QToolBar;
    window.addToolBar(toolbar);
    toolbar->addAction(anyTag(input))->setToolTip(anyTag(input));
    QMenu* menu = window.menuBar()->addMenu(anyTag(input));
    menu->addAction(anyTag(input));
    menu->addSeparator();
    menu->addMenu(anyTag(input))->addAction(anyTag(input));

    ApplyResourceStrings(&window);

    const int number = integerValue(labelTag);
    const QString expected = number > 0 ? LoadResString(number) : QString();
    if (label->text() != (expected.isNull() ? QString::fromLatin1(DesignText) : expected))
        std::abort();
    return 0;
}
