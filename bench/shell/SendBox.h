#pragma once

#include <QObject>

class QCheckBox;
class QPlainTextEdit;

// One pane's send box in its two views: plain text, or the hexadecimal view of that text while
// "send as hex" is checked. The plain form is kept in the pane's hidden text box meanwhile.
class SendBox : public QObject {
    Q_OBJECT
public:
    SendBox(QPlainTextEdit* memo, QPlainTextEdit* hidden, QCheckBox* sendAsHex);

    // The check box changed: switch the box to the other view. False when the hex view stays
    // (the box is checked again): its bytes would not come back whole from a text view.
    bool sendAsHexClicked();
    // The box's text changed: tidy typed hex input and refresh the hidden plain text.
    void memoChanged();
    // The key filter of the box: true lets the typed character through.
    bool acceptKey(char16_t key) const;

    // While a file stands in for the box it shows a note, read-only on light grey, and the
    // view switches leave the note alone. Ending a note gives back what the box held before,
    // editable and white, in the view "send as hex" asks for now.
    void showNote(const QString& note);
    void endNote();

private:
    void replaceText(const QString& text, int caret);

    QPlainTextEdit* m_memo;
    QPlainTextEdit* m_hidden;
    QCheckBox* m_sendAsHex;
    bool m_formatting = false;
    bool m_note = false;
    // What the note stands in front of: the box's text and hidden text, and its view.
    QString m_keptText;
    QString m_keptHidden;
    bool m_keptHex = false;
};
