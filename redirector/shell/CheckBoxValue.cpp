/*
 * Maps a check box's three states to the stored integers 0, 1 and 2 and back; the States table is
 * in the same order as checkBoxValue's cases.
 */
#include "redirector/shell/CheckBoxValue.h"

#include <QCheckBox>

int checkBoxValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

bool setCheckBoxValue(QCheckBox* box, int value) {
    static constexpr Qt::CheckState States[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    if (value < 0 || value > 2) return false;
    box->setCheckState(States[value]);
    return true;
}
