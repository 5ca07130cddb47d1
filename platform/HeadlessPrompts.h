#pragma once

#include "platform/Prompts.h"

// Prompts for a program that runs without a display, as a service does: there is nobody to
// answer, so nothing waits. A message box becomes a line on standard error and answers OK when
// OK is its only button, else as if closed without one; file dialogs are cancelled and modal
// dialogs rejected.
class HeadlessPrompts : public Prompts {
public:
    int messageBox(QWidget* parent, const QString& text, const QString& caption,
                   int flags) override;
    QString openFileName(QWidget* parent, FileRequest& request) override;
    QString saveFileName(QWidget* parent, FileRequest& request) override;
    int runModal(QDialog& dialog) override;
};
