#pragma once

#include <QLabel>

// A status line: one line whose size never follows its text, so a long message cannot move
// the controls around it. A text that does not fit is cut with "..." at its end and shown whole
// as the label's tool tip.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as the label's width shows it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
