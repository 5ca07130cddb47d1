#pragma once

#include "platform/Prompts.h"

#include <QFileDialog>

#include <memory>

// Prompts shown with Qt's own message boxes and file dialogs.
class QtPrompts : public Prompts {
public:
    int messageBox(QWidget* parent, const QString& text, const QString& caption,
                   int flags) override;
    QString openFileName(QWidget* parent, FileRequest& request) override;
    QString saveFileName(QWidget* parent, FileRequest& request) override;
    int runModal(QDialog& dialog) override;

    // The dialog the file prompts run: Qt's own (a desktop's dialog runs outside our reach),
    // listing any folder without looking inside its files, so that no folder can hang it.
    static std::unique_ptr<QFileDialog> fileDialog(QWidget* parent, const FileRequest& request,
                                                   QFileDialog::AcceptMode mode);
};
