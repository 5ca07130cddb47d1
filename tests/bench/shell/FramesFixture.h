#pragma once

// The window with real peers, for the frame tests: the Options menu's frame items by name and
// the receive box's lines.

#include "DataPathSupport.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QStringList>

#include <ostream>

// Failures show the text itself.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class FramesTest : public DataPathTest {
protected:
    // Triggers the Options menu item with this object name.
    void choose(const char* itemName) {
        QAction* item = form->findChild<QAction*>(QString::fromLatin1(itemName));
        ASSERT_NE(item, nullptr) << itemName;
        item->trigger();
    }
    // The box's lines, without the empty one after the last line end.
    static QStringList lines(QPlainTextEdit* box) {
        QStringList all = shown(box).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.back().isEmpty()) all.pop_back();
        return all;
    }
};
