#pragma once

// A check box's value as the session file and the options store it: 0 clear, 1 ticked,
// 2 greyed.

class QCheckBox;

int checkBoxValue(const QCheckBox* box);
// Sets 0, 1 or 2 (2 makes the box a three-state one); false, with the box unchanged, for any
// other value.
bool setCheckBoxValue(QCheckBox* box, int value);
