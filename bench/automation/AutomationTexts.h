#pragma once

#include <QString>
#include <QStringList>

class QDialogButtonBox;

// The captions, hints and messages of the quick-send buttons, the automatic replies and the
// Sequence panel in English or Chinese, chosen like the bench window's. What a sequence reports
// about its steps (PASS, FAIL, the step's words and reasons) reads as `tavrin --run` prints it.
struct AutomationTexts {
    // The pane's quick-send row.
    QString buttons;
    QString buttonsHint;
    QString replies;
    QString repliesHint;
    QString buttonSent; // %1 the button's name, %2 the byte count
    QString serialClosed;
    QString socketClosed;
    QString sendFailed;
    QString noTarget;

    // The list of the two editors.
    QString add;
    QString remove;
    QString up;
    QString down;

    // The fields of bytes to send.
    QString data;
    QString dataPlaceholder;
    QString hexBytes;
    QString lineEnd;
    QString checksum;
    QString none;

    // The two editors.
    QString ok;
    QString cancel;
    QString rowOn; // a reply row's switch as its list shows it
    QString rowOff;

    // The button editor.
    QString buttonEditorTitle;
    QString name;
    QString newButton; // %1 its number

    // The reply editor.
    QString replyEditorTitle;
    QString on;
    QStringList patternKinds; // text, hex, regular expression
    QString frameHolds;
    QString reply;
    QString delay;
    QString delayUnit;
    QString repliesSent; // %1 the count
    QString rowFault;    // %1 the row, %2 the reason

    // The Sequence panel.
    QString sequence;
    QString load;
    QString save;
    QString run;
    QString stop;
    QStringList resultHeaders; // result, time, line, step
    QString sequenceFilter;
    QString loadTitle;
    QString saveTitle;
    QString lineFault; // %1 the line, %2 the reason
    QString running;
    QString summary; // %1 passed, %2 failed

    static const AutomationTexts& of(bool english);
    // Captions the OK and Cancel buttons of an editor.
    void nameButtons(QDialogButtonBox* box) const;
};
