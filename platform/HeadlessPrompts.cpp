/*
 * Prints message boxes to standard error and turns down every file and modal request at once.
 */
#include "platform/HeadlessPrompts.h"

#include <QDialog>

#include <cstdio>

int HeadlessPrompts::messageBox(QWidget*, const QString& text, const QString& caption, int flags) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    std::fflush(stderr);
    // Only the low four bits of flags hold the button set. The answer is IdOk when that set is
    // exactly MbOk, otherwise 0.
    return (flags & 0x0F) == MbOk ? IdOk : 0;
}

QString HeadlessPrompts::openFileName(QWidget*, FileRequest&) {
    return {};
}

QString HeadlessPrompts::saveFileName(QWidget*, FileRequest&) {
    return {};
}

int HeadlessPrompts::runModal(QDialog&) {
    return QDialog::Rejected;
}
