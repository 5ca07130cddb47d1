#pragma once

#include <QObject>
#include <QString>
#include <QStringDecoder>

#include <deque>
#include <functional>

class QPlainTextEdit;
class QTextCharFormat;
class QTextCursor;

// A receive box fed with incoming data. Appends always go to the end of the document, never to
// the user's caret, and are gathered and written in the next pass of the event loop, so that a
// stream of small chunks costs time in proportion to the new text only; a pass writes for a
// bounded time and leaves the rest to the next one. A line that grows without end is stored in
// pieces of a bounded length that show as one wrapped line, so that hours of data without a
// line end still append as fast as the first minute. The box keeps the newest text only, up to
// a set number of characters: the oldest lines go, so hours of data never exhaust memory.
class ReceiveBox : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype DefaultMaxChars = 4'000'000;

    // How appended text looks: received data plain, sent data in its own colour, a warning
    // (a frame whose checksum does not match) in red.
    enum class Ink { Plain, Sent, Alert };
    // How appended lines are stored: each in a block of its own, or (many short rows such as a
    // hex dump's) several in one block, separated by QChar::LineSeparator, which shows as a
    // line end. The box's cost grows with its blocks, so rows append much faster shared; they
    // read back as lines of their own all the same.
    enum class Lines { OwnBlocks, SharedBlocks };

    explicit ReceiveBox(QPlainTextEdit* box);

    // At most this many characters are kept (a line longer than that keeps its newest part).
    void setMaxChars(qsizetype maxChars) { m_maxChars = maxChars; }
    qsizetype maxChars() const { return m_maxChars; }

    // Received bytes as text: UTF-8 decoded across chunk boundaries (a character split between
    // two chunks shows whole), bytes that are not UTF-8 as the replacement character, and a
    // zero byte as the replacement character too, so that it hides nothing after it. CR LF, a
    // lone CR and a lone LF each end a line, also when CR and LF arrive in different chunks.
    QString decode(const char* data, int len);

    // Appends text to the last line; "\n" starts a new line.
    void append(const QString& text, Ink ink = Ink::Plain, Lines lines = Lines::OwnBlocks);
    // Starts a new line unless the box is empty or already ends with one.
    void startLine();
    bool isEmpty() const;
    bool endsWithLineEnd() const;
    // Empty, or the last character is a blank or a line end.
    bool endsWithBlank() const;
    // What the box shows, lines separated by "\n".
    QString text();
    // Forgets what is shown and any half-received character.
    void clear();
    // Writes everything gathered into the box now.
    void flush();

    // The box as the pane's receive state shows it: a note, read-only on light grey, while the
    // data goes to a file; editable and white, with what it showed before the note, when it
    // shows data again; dark grey with a "no" cursor while paused.
    void showRedirected(const QString& note);
    void showLive();
    void setPaused(bool paused);
    // Columns of text (the hex dump) line up only in a fixed-pitch font.
    void setFixedPitch(bool fixed);

private:
    void queueFlush();
    void flushQueued();
    // Writes gathered text for up to `budgetMs` (negative: all of it).
    void write(int budgetMs);
    // Drops the oldest text beyond the limit, whole blocks, from the document's start.
    static void trimFront(QTextCursor& end, qsizetype maxChars);
    struct Piece;
    // The end of the document: the length of its last line and of its last block.
    struct Where {
        qsizetype lineLength;
        qsizetype blockLength;
    };
    // Writes the piece's text from `pos` at `end` until it is written or out of time; returns
    // how far.
    static qsizetype writeChunk(QTextCursor& end, const Piece& piece, qsizetype pos, Where& where,
                                const std::function<bool()>& outOfTime);
    // Joins the whole lines after the line end at `pos` to the last block while they fit it;
    // returns where the joined text ends (`pos` when none fits).
    static qsizetype joinRows(QTextCursor& end, const Piece& piece, qsizetype pos, Where& where);

    struct Piece {
        QString text;
        Ink ink;
        Lines lines;
    };

    QPlainTextEdit* m_box;
    // Gathered appends, oldest first; the first is written up to m_pendingPos already.
    std::deque<Piece> m_pending;
    qsizetype m_pendingPos = 0;
    qsizetype m_pendingChars = 0; // characters gathered and not written yet
    bool m_dropShown = false;     // the gathered text alone fills the box: what it shows goes
    qsizetype m_maxChars = DefaultMaxChars;
    bool m_flushQueued = false;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_afterCR = false; // the last decoded character was a CR
    QString m_beforeNote;   // what the box showed when the redirection note replaced it
    bool m_noteShown = false;
};
