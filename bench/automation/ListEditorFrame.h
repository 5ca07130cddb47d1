#pragma once

// The frame both list editors (quick-send buttons, automatic replies) share: the list on the
// left, the chosen entry's fields on the right, the line that says why OK is refused, and
// OK / Cancel below in the window's language.

class OrderedListPanel;
class QDialog;
class QLabel;
class QVBoxLayout;
struct AutomationTexts;

// The line that says why the entries cannot be taken yet (named "Fault").
QLabel* makeFaultLine();

// Lays `dialog` out around `list`, `fields` (the right column; a stretch is added below it)
// and `fault`, and ties OK and Cancel to accept and reject.
void layOutListEditor(QDialog& dialog, OrderedListPanel* list, QVBoxLayout* fields, QLabel* fault,
                      const AutomationTexts& texts);
