/*
 * Implements the prompts with Qt widgets. Message-box flags are split into a button set (low four
 * bits) and an icon (next four bits), and each Qt button is mapped back to the numeric answer
 * callers expect. File dialogs are built by fileDialog, and askFileName runs them and writes the
 * chosen filter's 1-based position back into the request.
 */
#include "platform/QtPrompts.h"

#include "platform/NameOnlyIconProvider.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

// Codes without a case, MbOk included, give a lone OK button; for example, flags 0x34 give Yes and
// No with a warning icon.
std::vector<ButtonChoice> buttonsFor(int flags) {
    using B = QMessageBox;
    switch (flags & 0x0F) {
    case Prompts::MbOkCancel:
        return {{B::Ok, Prompts::IdOk}, {B::Cancel, Prompts::IdCancel}};
    case Prompts::MbAbortRetryIgnore:
        return {{B::Abort, Prompts::IdAbort}, {B::Retry, Prompts::IdRetry},
                {B::Ignore, Prompts::IdIgnore}};
    case Prompts::MbYesNoCancel:
        return {{B::Yes, Prompts::IdYes}, {B::No, Prompts::IdNo}, {B::Cancel, Prompts::IdCancel}};
    case Prompts::MbYesNo:
        return {{B::Yes, Prompts::IdYes}, {B::No, Prompts::IdNo}};
    case Prompts::MbRetryCancel:
        return {{B::Retry, Prompts::IdRetry}, {B::Cancel, Prompts::IdCancel}};
    default:
        return {{B::Ok, Prompts::IdOk}};
    }
}

QMessageBox::Icon iconFor(int flags) {
    switch (flags & 0xF0) {
    case Prompts::MbIconError:
        return QMessageBox::Critical;
    case Prompts::MbIconQuestion:
        return QMessageBox::Question;
    case Prompts::MbIconWarning:
        return QMessageBox::Warning;
    case Prompts::MbIconInformation:
        return QMessageBox::Information;
    // Any other high nibble, 0 included, shows no icon.
    default:
        return QMessageBox::NoIcon;
    }
}

// Keeps a dialog's icon provider alive: a child of the dialog made after its model, it goes
// after the model, the provider's last user.
struct IconProviderHolder : QObject {
    using QObject::QObject;
    NameOnlyIconProvider provider;
};

// Runs a file dialog with the request's 1-based filter index in and out.
QString askFileName(QWidget* parent, Prompts::FileRequest& request,
                    QFileDialog::AcceptMode mode) {
    const std::unique_ptr<QFileDialog> dialog = QtPrompts::fileDialog(parent, request, mode);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QString path = dialog->selectedFiles().value(0);
    // The chosen filter is looked up in the request's own ";;" list; a filter that is not found
    // makes indexOf return -1, so the stored index becomes 0.
    if (!path.isEmpty())
        request.filterIndex =
            static_cast<int>(request.filter.split(QStringLiteral(";;"))
                                 .indexOf(dialog->selectedNameFilter())) + 1;
    return path;
}

} // namespace

int QtPrompts::messageBox(QWidget* parent, const QString& text, const QString& caption,
                          int flags) {
    // The box starts with NoButton so that only the buttons added below appear, and their pointers
    // are kept to turn the clicked one back into an answer.
    QMessageBox box(iconFor(flags), caption, text, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const ButtonChoice& choice : buttonsFor(flags))
        answers.emplace_back(box.addButton(choice.button), choice.answer);
    box.exec();
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    // Reached when none of the added buttons was clicked, as when the box is closed.
    return 0;
}

QString QtPrompts::openFileName(QWidget* parent, FileRequest& request) {
    return askFileName(parent, request, QFileDialog::AcceptOpen);
}

QString QtPrompts::saveFileName(QWidget* parent, FileRequest& request) {
    return askFileName(parent, request, QFileDialog::AcceptSave);
}

std::unique_ptr<QFileDialog> QtPrompts::fileDialog(QWidget* parent, const FileRequest& request,
                                                   QFileDialog::AcceptMode mode) {
    auto dialog =
        std::make_unique<QFileDialog>(parent, request.caption, request.fileName, request.filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    // The dialog is always Qt's own; overwrite confirmation is dropped only when the caller asks
    // its own question.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog->setOptions(options);
    // The provider lives in a QObject child of the dialog, so it is destroyed with the dialog.
    dialog->setIconProvider(&(new IconProviderHolder(dialog.get()))->provider);
    const QStringList filters = request.filter.split(QStringLiteral(";;"));
    // filterIndex is 1-based; an index out of range gives an empty filter name from value().
    dialog->selectNameFilter(filters.value(request.filterIndex - 1));
    return dialog;
}

int QtPrompts::runModal(QDialog& dialog) { return dialog.exec(); }
