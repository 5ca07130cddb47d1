#pragma once

// The fields of bytes to send, as buttons and replies share them: the data, whether it is
// hex, the line end and the checksum of the catalogue.

#include "bench/automation/QuickSendData.h"

#include <QWidget>

struct AutomationTexts;
class QCheckBox;
class QComboBox;
class QLineEdit;

class QuickSendDataForm : public QWidget {
    Q_OBJECT
public:
    explicit QuickSendDataForm(const AutomationTexts& texts, QWidget* parent = nullptr);

    void setData(const QuickSendData& data);
    QuickSendData data() const;

    QLineEdit* dataBox() const { return m_data; }
    QCheckBox* hexBox() const { return m_hex; }
    QComboBox* lineEndList() const { return m_lineEnd; }
    QComboBox* checksumList() const { return m_checksum; }

Q_SIGNALS:
    void edited();

private:
    QLineEdit* m_data;
    QCheckBox* m_hex;
    QComboBox* m_lineEnd;
    QComboBox* m_checksum; // item data: the catalogue name, empty for none
};
