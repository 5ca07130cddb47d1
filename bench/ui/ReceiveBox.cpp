#include "bench/ui/ReceiveBox.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// Longest piece of a line kept in one block: the box lays out a block whole on every append
// to it, so a bounded block keeps appending cheap however long the line grows.
constexpr int MaxBlockChars = 4096;
// Whole lines inserted with one call at most.
constexpr qsizetype MaxRunChars = 65536;
// Rows joined into one block at most: each block costs the box time, and the block it shows is
// laid out whole; about a hundred dump rows a block measured best.
constexpr qsizetype MaxSharedBlockChars = 8192;
// Time one pass of the event loop spends writing gathered text; the rest follows in the next
// pass, so that a flood of data never holds up the window for long.
constexpr int FlushBudgetMs = 20;
// A block that continues the line of the block before it (no line end between them).
constexpr int ContinuationProperty = QTextFormat::UserProperty + 1;
// A block holding several rows, a line separator between them; other blocks keep a line
// separator that came with the data as it is.
constexpr int SharedProperty = QTextFormat::UserProperty + 2;

bool continues(const QTextBlock& block) {
    return block.blockFormat().boolProperty(ContinuationProperty);
}

bool sharesRows(const QTextBlock& block) {
    return block.blockFormat().boolProperty(SharedProperty);
}

const QTextCharFormat& formatOf(ReceiveBox::Ink ink) {
    static const QTextCharFormat plain;
    static const QTextCharFormat sent = [] {
        QTextCharFormat format;
        format.setForeground(QColor(0x00, 0x50, 0xC8));
        return format;
    }();
    static const QTextCharFormat alert = [] {
        QTextCharFormat format;
        format.setForeground(QColor(0xD0, 0x00, 0x00));
        format.setFontWeight(QFont::Bold);
        return format;
    }();
    switch (ink) {
    case ReceiveBox::Ink::Sent:
        return sent;
    case ReceiveBox::Ink::Alert:
        return alert;
    case ReceiveBox::Ink::Plain:
        break;
    }
    return plain;
}

void setBase(QPlainTextEdit* box, QRgb colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(colour));
    box->setPalette(palette);
}

// Where to cut `text` (from `from`) so that the piece fits `room`: after a blank near the end
// when there is one, so hexadecimal pairs and words stay whole, never inside a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype end, qsizetype room) {
    if (end - from <= room) return end;
    qsizetype cut = from + room;
    for (qsizetype i = cut; i > cut - 16 && i > from + 1; --i)
        if (text.at(i - 1) == QLatin1Char(' ')) return i;
    if (cut - 1 > from && text.at(cut - 1).isHighSurrogate()) --cut;
    return cut;
}

} // namespace

ReceiveBox::ReceiveBox(QPlainTextEdit* box) : QObject(box), m_box(box) {
    // Received data is not typed: an undo history would only hold a second copy of it.
    m_box->setUndoRedoEnabled(false);
}

QString ReceiveBox::decode(const char* data, int len) {
    const QString raw = m_decoder.decode(QByteArrayView(data, len));
    QString text;
    text.reserve(raw.size());
    for (const QChar ch : raw) {
        const bool lf = ch == QLatin1Char('\n');
        if (lf && m_afterCR) { // the LF of a CR LF
            m_afterCR = false;
            continue;
        }
        m_afterCR = ch == QLatin1Char('\r');
        if (m_afterCR || lf)
            text.append(QLatin1Char('\n'));
        else
            text.append(ch.unicode() == 0 ? QChar(QChar::ReplacementCharacter) : ch);
    }
    return text;
}

void ReceiveBox::append(const QString& text, Ink ink, Lines lines) {
    if (text.isEmpty()) return;
    // Small appends in the same ink join the last piece: the box then inserts them with one
    // call instead of one each.
    if (!m_pending.empty() && m_pending.back().ink == ink && m_pending.back().lines == lines &&
        m_pending.back().text.size() < MaxRunChars)
        m_pending.back().text.append(text);
    else
        m_pending.push_back({text, ink, lines});
    m_pendingChars += text.size();
    // Text that would be trimmed as soon as it is written is dropped before it costs memory.
    while (m_pending.size() > 1 && m_pendingChars - m_pending.front().text.size() >= m_maxChars) {
        m_pendingChars -= m_pending.front().text.size();
        m_pending.pop_front();
        m_pendingPos = 0;
        m_dropShown = true;
    }
    queueFlush();
}

void ReceiveBox::startLine() {
    if (!isEmpty() && !endsWithLineEnd()) append(QStringLiteral("\n"));
}

bool ReceiveBox::isEmpty() const {
    return m_pending.empty() && m_box->document()->isEmpty();
}

bool ReceiveBox::endsWithBlank() const {
    if (!m_pending.empty()) {
        const QChar last = m_pending.back().text.back();
        return last == QLatin1Char(' ') || last == QLatin1Char('\n');
    }
    const QTextDocument* doc = m_box->document();
    if (doc->isEmpty()) return true;
    const QChar last = doc->characterAt(doc->characterCount() - 2);
    return last == QLatin1Char(' ') || last == QChar::ParagraphSeparator;
}

bool ReceiveBox::endsWithLineEnd() const {
    if (!m_pending.empty()) return m_pending.back().text.back() == QLatin1Char('\n');
    // An empty last block means the document ends with a line break.
    const QTextDocument* doc = m_box->document();
    return doc->lastBlock().length() <= 1 && doc->blockCount() > 1;
}

QString ReceiveBox::text() {
    flush();
    QString all;
    all.reserve(m_box->document()->characterCount());
    for (QTextBlock block = m_box->document()->firstBlock(); block.isValid();
         block = block.next()) {
        if (block != m_box->document()->firstBlock() && !continues(block))
            all.append(QLatin1Char('\n'));
        if (sharesRows(block))
            all.append(block.text().replace(QChar::LineSeparator, QLatin1Char('\n')));
        else
            all.append(block.text());
    }
    return all;
}

void ReceiveBox::clear() {
    m_pending.clear();
    m_pendingPos = 0;
    m_pendingChars = 0;
    m_dropShown = false;
    m_decoder.resetState();
    m_afterCR = false;
    m_box->clear();
}

void ReceiveBox::flush() {
    write(-1);
}

void ReceiveBox::flushQueued() {
    m_flushQueued = false;
    write(FlushBudgetMs);
    if (!m_pending.empty()) queueFlush();
}

void ReceiveBox::queueFlush() {
    if (m_flushQueued) return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &ReceiveBox::flushQueued, Qt::QueuedConnection);
}

void ReceiveBox::write(int budgetMs) {
    if (m_pending.empty()) return;
    QElapsedTimer clock;
    clock.start();
    const auto outOfTime = [&] { return budgetMs >= 0 && clock.elapsed() >= budgetMs; };
    QScrollBar* bar = m_box->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();

    if (m_dropShown) {
        m_box->clear();
        m_dropShown = false;
    }
    QTextCursor end(m_box->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    Where where{end.block().length() - 1, end.block().length() - 1};
    if (sharesRows(end.block()))
        where.lineLength -= end.block().text().lastIndexOf(QChar::LineSeparator) + 1;
    while (!m_pending.empty() && !outOfTime()) {
        const QString& chunk = m_pending.front().text;
        const qsizetype from = m_pendingPos;
        m_pendingPos = writeChunk(end, m_pending.front(), m_pendingPos, where, outOfTime);
        m_pendingChars -= m_pendingPos - from;
        if (m_pendingPos < chunk.size()) break;
        m_pending.pop_front();
        m_pendingPos = 0;
    }
    trimFront(end, m_maxChars);
    end.endEditBlock();
    // Keep showing the newest data unless the user scrolled back to read.
    if (following) bar->setValue(bar->maximum());
}

void ReceiveBox::trimFront(QTextCursor& end, qsizetype maxChars) {
    QTextDocument* doc = end.document();
    // Each block counts its separator too; trimming goes a little further than needed so that
    // it happens once in a while rather than on every append.
    const qsizetype excess = doc->characterCount() - 1 - maxChars;
    if (excess <= 0) return;
    const qsizetype target = excess + maxChars / 64;
    QTextBlock block = doc->firstBlock();
    qsizetype removed = 0;
    while (block.isValid() && block != doc->lastBlock() && removed < target) {
        removed += block.length();
        block = block.next();
    }
    if (removed == 0) return; // one line holds everything: it is never longer than a block allows
    QTextCursor front(doc);
    front.setPosition(block.position(), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    // The first line kept may be the tail of a cut line: it starts the box now.
    QTextBlockFormat plain = front.blockFormat();
    plain.clearProperty(ContinuationProperty);
    front.setBlockFormat(plain);
}

qsizetype ReceiveBox::writeChunk(QTextCursor& end, const Piece& piece, qsizetype pos, Where& where,
                                 const std::function<bool()>& outOfTime) {
    const QString& text = piece.text;
    const QTextCharFormat& ink = formatOf(piece.ink);
    const bool shared = piece.lines == Lines::SharedBlocks;
    QTextBlockFormat lineStart;
    if (shared) lineStart.setProperty(SharedProperty, true);
    QTextBlockFormat continuation;
    continuation.setProperty(ContinuationProperty, true);
    // Text whose line separators are its own never goes into a block of shared rows.
    if (!shared && sharesRows(end.block())) {
        if (where.blockLength == 0)
            end.setBlockFormat(QTextBlockFormat());
        else
            end.insertBlock(continuation, ink);
        where = {0, 0};
    }
    const qsizetype size = text.size();
    while (pos < size && !outOfTime()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), pos);
        if (lineEnd < 0) lineEnd = size;
        // The text up to the line end continues the last block, in pieces.
        while (pos < lineEnd && !outOfTime()) {
            if (where.lineLength >= MaxBlockChars) {
                end.insertBlock(continuation, ink);
                where = {0, 0};
            }
            const qsizetype cut = pieceEnd(text, pos, lineEnd, MaxBlockChars - where.lineLength);
            end.insertText(text.mid(pos, cut - pos), ink);
            where.lineLength += cut - pos;
            where.blockLength += cut - pos;
            pos = cut;
        }
        if (pos < lineEnd || lineEnd == size) break;
        if (shared) {
            const qsizetype joined = joinRows(end, piece, pos, where);
            if (joined > pos) {
                pos = joined;
                continue;
            }
        }
        end.insertBlock(lineStart, ink);
        where = {0, 0};
        pos = lineEnd + 1;
        if (shared) continue;
        // Whole lines that fit a block go in with one insert (the box makes their blocks
        // itself, in the format of the plain block just started), a bounded run at a time.
        qsizetype runEnd = pos;
        for (qsizetype next; runEnd - pos < MaxRunChars &&
                             (next = text.indexOf(QLatin1Char('\n'), runEnd)) >= 0 &&
                             next - runEnd <= MaxBlockChars;)
            runEnd = next + 1;
        if (runEnd > pos) {
            end.insertText(text.mid(pos, runEnd - pos), ink);
            pos = runEnd;
        }
    }
    return pos;
}

qsizetype ReceiveBox::joinRows(QTextCursor& end, const Piece& piece, qsizetype pos, Where& where) {
    if (!sharesRows(end.block())) return pos;
    const QString& text = piece.text;
    qsizetype runEnd = pos; // each row joined ends at a line end, its separator in the block
    qsizetype blockLength = where.blockLength;
    for (qsizetype next; (next = text.indexOf(QLatin1Char('\n'), runEnd + 1)) >= 0 &&
                         blockLength + next - runEnd <= MaxSharedBlockChars;) {
        blockLength += next - runEnd;
        runEnd = next;
    }
    if (runEnd == pos) return pos;
    QString rows(runEnd - pos, Qt::Uninitialized);
    std::replace_copy(text.cbegin() + pos, text.cbegin() + runEnd, rows.begin(),
                      QChar(QLatin1Char('\n')), QChar(QChar::LineSeparator));
    end.insertText(rows, formatOf(piece.ink));
    where.blockLength = blockLength;
    where.lineLength = runEnd - text.lastIndexOf(QLatin1Char('\n'), runEnd - 1) - 1;
    return runEnd;
}

void ReceiveBox::showRedirected(const QString& note) {
    if (!m_noteShown) m_beforeNote = text();
    m_noteShown = true;
    clear();
    m_box->setPlainText(note);
    m_box->setReadOnly(true);
    setBase(m_box, 0xDFDFDF);
}

void ReceiveBox::showLive() {
    clear();
    m_box->setReadOnly(false);
    setBase(m_box, 0xFFFFFF);
    if (!std::exchange(m_noteShown, false)) return;
    append(std::exchange(m_beforeNote, {}));
    flush();
}

void ReceiveBox::setPaused(bool paused) {
    setBase(m_box, paused ? 0x8F8F8F : 0xFFFFFF);
    m_box->viewport()->setCursor(paused ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void ReceiveBox::setFixedPitch(bool fixed) {
    m_box->setFont(fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont());
}
