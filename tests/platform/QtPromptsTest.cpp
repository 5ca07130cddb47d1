#include "platform/QtPrompts.h"

#include "tests/support/StuckFifo.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The files of a folder that someone opened while it watched.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // Names of the files opened or read so far (the folder's own listing is left out).
    QStringList names() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR) &&
                    !m_names.contains(QString::fromUtf8(event->name)))
                    m_names << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return m_names;
    }

private:
    int m_fd = -1;
    QStringList m_names;
};

} // namespace

// Listing a folder must never read its files: some reads never end (a FIFO without a writer,
// /proc/kmsg) and would freeze the program for good.
TEST(QtPromptsTest, FileDialogsListAFolderWithoutLookingInsideItsFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    StuckFifo fifo(folder.filePath("kmsg"));
    ASSERT_TRUE(fifo.isValid());
    for (const char* name : {"notes", "data.bin"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nhello\n"); // content that would tell its type to a reader
    }
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        SCOPED_TRACE(mode);
        OpenedFiles opened(folder.path());
        ASSERT_TRUE(opened.isValid());
        Prompts::FileRequest request{"Pick", "All files (*)", 1, folder.path() + "/"};
        const std::unique_ptr<QFileDialog> dialog = QtPrompts::fileDialog(nullptr, request, mode);
        dialog->show();
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex listed = model->index(folder.path());
        // The regular files at least (a dialog leaves out the FIFO unless it lists system files).
        ASSERT_TRUE(waitUntil([&] { return model->rowCount(listed) >= 2; }));
        // Each entry's icon and type, as the dialog's views ask for them.
        EXPECT_TRUE(waitUntil([&] {
            bool typed = true;
            for (int row = 0; row < model->rowCount(listed); ++row) {
                model->data(model->index(row, 0, listed), Qt::DecorationRole);
                typed = typed && !model->data(model->index(row, 2, listed)).toString().isEmpty();
            }
            return typed;
        }));
        pumpEvents(100); // what the dialog's helper thread still does
        EXPECT_FALSE(fifo.readerCameBy());
        const QStringList read = opened.names();
        EXPECT_TRUE(read.isEmpty()) << read.join(", ").toStdString();
    }
}
