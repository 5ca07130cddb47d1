/*
 * Edits one QuickSendData through a data line, a hex box, a line-end list and a checksum list.
 * setData loads an entry, data() reads one back, and edited is emitted only on the user's own
 * changes.
 */
#include "bench/automation/QuickSendDataForm.h"

#include "bench/automation/AutomationTexts.h"

#include "bench/datapath/ChecksumCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

QuickSendDataForm::QuickSendDataForm(const AutomationTexts& texts, QWidget* parent)
    : QWidget(parent) {
    m_data = new QLineEdit;
    m_data->setObjectName(QStringLiteral("Data"));
    m_data->setPlaceholderText(texts.dataPlaceholder);
    m_hex = new QCheckBox(texts.hexBytes);
    m_hex->setObjectName(QStringLiteral("Hex"));
    m_lineEnd = new QComboBox;
    m_lineEnd->setObjectName(QStringLiteral("LineEnd"));
    // The item order matches QuickSendLineEnd, so the current index is the enum value.
    m_lineEnd->addItems(
        {texts.none, QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CR LF")});
    m_checksum = new QComboBox;
    m_checksum->setObjectName(QStringLiteral("Checksum"));
    // The first item carries empty data, which stands for no checksum.
    m_checksum->addItem(texts.none, QString());
    // Each catalogue kind is shown by its display name and keeps its catalogue name as item data.
    for (const ChecksumKind& kind : ChecksumCatalogue::kinds())
        m_checksum->addItem(
            QString::fromUtf8(kind.displayName.data(),
                              static_cast<qsizetype>(kind.displayName.size())),
            QString::fromLatin1(kind.name.data(), static_cast<qsizetype>(kind.name.size())));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(texts.data, m_data);
    form->addRow(QString(), m_hex);
    form->addRow(texts.lineEnd, m_lineEnd);
    form->addRow(texts.checksum, m_checksum);
    // textEdited, clicked and activated fire only on user actions, so setData does not emit
    // edited. The editor relies on this when it shows a row without writing it back.
    connect(m_data, &QLineEdit::textEdited, this, &QuickSendDataForm::edited);
    connect(m_hex, &QCheckBox::clicked, this, &QuickSendDataForm::edited);
    connect(m_lineEnd, &QComboBox::activated, this, &QuickSendDataForm::edited);
    connect(m_checksum, &QComboBox::activated, this, &QuickSendDataForm::edited);
}

void QuickSendDataForm::setData(const QuickSendData& data) {
    m_data->setText(QString::fromStdString(data.data));
    m_hex->setChecked(data.hex);
    m_lineEnd->setCurrentIndex(static_cast<int>(data.lineEnd));
    // A name this version does not know stays selectable, so that saving keeps it.
    const QString name = QString::fromStdString(data.checksum);
    if (m_checksum->findData(name) < 0) m_checksum->addItem(name, name);
    // An empty name matches the first item, so no item is added for it.
    m_checksum->setCurrentIndex(m_checksum->findData(name));
}

QuickSendData QuickSendDataForm::data() const {
    QuickSendData data;
    data.data = m_data->text().toStdString();
    data.hex = m_hex->isChecked();
    // A current index of -1 reads as None.
    data.lineEnd = static_cast<QuickSendLineEnd>(std::max(0, m_lineEnd->currentIndex()));
    data.checksum = m_checksum->currentData().toString().toStdString();
    return data;
}
