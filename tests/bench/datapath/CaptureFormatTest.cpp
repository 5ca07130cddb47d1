/*
 * Tests the capture writers: local time stamps with milliseconds and UTC offset, byte escaping
 * into text, CSV field quoting, and whole records in the raw, time-stamped log and CSV formats.
 * Each time-dependent test sets the zone through TZ, and InTimeZone restores it on scope exit. The
 * last test writes a log and a CSV file and has a Python script read them back. Its printed lines
 * must equal what went in, once for the log and once for the CSV.
 */
#include "bench/datapath/CaptureFormat.h"
#include "bench/datapath/EscapedText.h"
#include "bench/datapath/LocalTimeText.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace std::literals;

namespace {

using Bytes = std::span<const std::uint8_t>;

Bytes bytesOf(std::string_view s) {
    // Views the string's bytes without copying, so the result is valid only while the string's
    // storage lives.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

ArrivalTime wallAt(std::int64_t ms) {
    // Only the wall-clock member is set; the other member of ArrivalTime is value-initialised.
    return {{}, std::chrono::system_clock::time_point(std::chrono::milliseconds(ms))};
}

// Runs a test in the time zone it names (a POSIX TZ rule, so no zone files are needed) and puts
// the process's own back afterwards.
class InTimeZone {
public:
    explicit InTimeZone(const char* tz) {
        // The old value is copied, because the pointer getenv returns may change once setenv runs;
        // tzset makes the C library re-read TZ.
        if (const char* old = std::getenv("TZ")) m_old = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~InTimeZone() {
        // A TZ that was unset is unset again rather than set to empty, since an empty TZ and no TZ
        // need not give the same zone.
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> m_old;
};

std::string record(CaptureFormat format, const Frame& frame, FrameCheck check) {
    std::string out;
    EXPECT_TRUE(appendCaptureRecord(format, frame, check, out));
    return out;
}

} // namespace

TEST(CaptureFormatTest, LocalTimeWithMillisecondsAndOffset) {
    const struct {
        const char* tz;
        std::int64_t ms;
        std::string_view text;
    } cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00.000+00:00"},
        {"UTC0", -1, "1969-12-31T23:59:59.999+00:00"},
        {"UTC0", 1767323045006, "2026-01-02T03:04:05.006+00:00"},
        {"XST-05:30", 999, "1970-01-01T05:30:00.999+05:30"},
        {"YST+03", 0, "1969-12-31T21:00:00.000-03:00"},
    };
    for (const auto& c : cases) {
        InTimeZone zone(c.tz);
        // The leading < checks that the time is appended to what out already holds, not written
        // over it.
        std::string out = "<";
        appendLocalTimeText(wallAt(c.ms).wall, out);
        EXPECT_EQ(out, "<"s + std::string(c.text)) << c.tz << ' ' << c.ms;
    }
}

TEST(CaptureFormatTest, EscapedTextAndCsvFields) {
    // Control bytes, DEL and bytes from 0x80 up become \xHH in upper-case hex; CR, LF, tab and
    // backslash get short escapes; printable ASCII, quotes and commas stay as they are.
    const struct {
        std::string_view bytes;
        std::string_view escaped;
        std::string_view csv;
    } cases[] = {
        {"plain text", "plain text", "plain text"},
        {"a\r\nb\tc\\d", "a\\r\\nb\\tc\\\\d", "a\\r\\nb\\tc\\\\d"},
        {"\0\x1F\x7F\x80\xFF"sv, "\\x00\\x1F\\x7F\\x80\\xFF", "\\x00\\x1F\\x7F\\x80\\xFF"},
        {"say \"a,b\"", "say \"a,b\"", "\"say \"\"a,b\"\"\""},
        {"1,2", "1,2", "\"1,2\""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string escaped;
        appendEscapedText(bytesOf(c.bytes), escaped);
        EXPECT_EQ(escaped, c.escaped);
        std::string csv;
        // The CSV field is built from the escaped text, which has no line breaks. A field holding
        // a quote or comma is wrapped in quotes, with inner quotes doubled.
        appendCsvField(escaped, csv);
        EXPECT_EQ(csv, c.csv);
    }
}

TEST(CaptureFormatTest, RecordsOfEachFormat) {
    InTimeZone zone("UTC0");
    const FrameSource peer{FrameDirection::Received, "10.0.0.5:7000"};
    // A serial send carries an empty address, which leaves the source column empty.
    const FrameSource sentOnSerial{FrameDirection::Sent, ""};
    const Frame line{bytesOf("Hi\r\n"), peer, wallAt(1767323045006)};
    const Frame quoted{bytesOf("say \"a,b\""), sentOnSerial, wallAt(1767323045006)};

    // Raw bytes are written exactly as they came, with no time, direction or line end added.
    EXPECT_EQ(record(CaptureFormat::RawBytes, line, FrameCheck::Matches), "Hi\r\n");
    // Log fields are tab-separated: time, RX or TX, source, hex bytes, escaped text, and the check
    // as ok, bad or empty. The record ends in LF.
    EXPECT_EQ(record(CaptureFormat::TimeStampedLog, line, FrameCheck::Matches),
              "2026-01-02T03:04:05.006+00:00\tRX\t10.0.0.5:7000\t48 69 0D 0A\tHi\\r\\n\tok\n");
    EXPECT_EQ(record(CaptureFormat::TimeStampedLog, quoted, FrameCheck::NotChecked),
              "2026-01-02T03:04:05.006+00:00\tTX\t\t73 61 79 20 22 61 2C 62 22\tsay \"a,b\"\t\n");
    EXPECT_EQ(captureFileHeader(CaptureFormat::Csv),
              "time,direction,source,length,hex,text,crc\r\n");
    // CSV adds a length column and ends rows in CR LF, matching the header's seven columns.
    EXPECT_EQ(record(CaptureFormat::Csv, line, FrameCheck::Mismatch),
              "2026-01-02T03:04:05.006+00:00,RX,10.0.0.5:7000,4,48 69 0D 0A,Hi\\r\\n,bad\r\n");
    EXPECT_EQ(record(CaptureFormat::Csv, quoted, FrameCheck::NotChecked),
              "2026-01-02T03:04:05.006+00:00,TX,,9,73 61 79 20 22 61 2C 62 22,"
              "\"say \"\"a,b\"\"\",\r\n");

    // "As shown" is the display's own text: no record is made from a frame.
    std::string untouched = "x";
    EXPECT_FALSE(appendCaptureRecord(CaptureFormat::AsShown, line, FrameCheck::Matches, untouched));
    EXPECT_EQ(untouched, "x");
    // Names round-trip for every format, and only CSV has a header line.
    for (CaptureFormat f : {CaptureFormat::AsShown, CaptureFormat::RawBytes,
                            CaptureFormat::TimeStampedLog, CaptureFormat::Csv}) {
        EXPECT_EQ(captureFormatFromName(captureFormatName(f)), f);
        EXPECT_EQ(captureFileHeader(f).empty(), f != CaptureFormat::Csv);
    }
    EXPECT_EQ(captureFormatFromName("text"), std::nullopt);
}

// A log and a CSV file read back by an independent reader (Python's csv module and its own
// escape decoder) give the same bytes, directions, sources, checks and times.
class CaptureParseBackTest : public TempDirTest {};

TEST_F(CaptureParseBackTest, LogAndCsvReadBackToTheSameFrames) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    InTimeZone zone("XST-05:30");

    // All 256 byte values in one frame cover every escape the text column can hold.
    std::string every(256, '\0');
    for (int b = 0; b < 256; ++b)
        every[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const std::string tricky = "a,b \"q\" \\x41 back\\slash\r\n\t;";
    const struct {
        std::string_view bytes;
        FrameSource source;
        FrameCheck check;
        std::int64_t ms;
    } frames[] = {
        {every, {FrameDirection::Received, ""}, FrameCheck::NotChecked, 1767323045999},
        {tricky, {FrameDirection::Received, "10.0.0.5:7000"}, FrameCheck::Matches, 1767323046000},
        {"\x01\x03"sv, {FrameDirection::Sent, ""}, FrameCheck::Mismatch, 1767323046001},
        {"\"", {FrameDirection::Sent, "[::1]:5000"}, FrameCheck::NotChecked, 1},
    };
    std::string log;
    std::string csv(captureFileHeader(CaptureFormat::Csv));
    std::vector<std::string> expected;
    for (const auto& f : frames) {
        const Frame frame{bytesOf(f.bytes), f.source, wallAt(f.ms)};
        appendCaptureRecord(CaptureFormat::TimeStampedLog, frame, f.check, log);
        appendCaptureRecord(CaptureFormat::Csv, frame, f.check, csv);
        // The text column is expected as hex of the original bytes, which is what the script
        // prints after undoing the escapes.
        const QByteArray hex =
            QByteArray(f.bytes.data(), static_cast<qsizetype>(f.bytes.size())).toHex().toUpper();
        const char* check = f.check == FrameCheck::Matches    ? "ok"
                            : f.check == FrameCheck::Mismatch ? "bad"
                                                              : "";
        expected.push_back(std::string(f.source.direction == FrameDirection::Sent ? "TX" : "RX") +
                           "|" + f.source.address + "|" + hex.toStdString() + "|" +
                           hex.toStdString() + "|" + check + "|" + std::to_string(f.ms));
    }
    const auto write = [](const QString& path, const std::string& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
    };
    write(path("capture.log"), log);
    write(path("capture.csv"), csv);

    // Prints one line a record: direction|source|text as hex|hex field|check|time in ms.
    const char* reader = R"(
import codecs, csv, datetime, sys
def ms(t): return round(datetime.datetime.fromisoformat(t).timestamp() * 1000)
def out(d, src, text, hx, crc, t):
    print('|'.join([d, src, codecs.escape_decode(text.encode())[0].hex().upper(),
                    hx.replace(' ', ''), crc, str(ms(t))]))
with open(sys.argv[1], newline='', encoding='ascii') as f:
    for line in f.read().split('\n')[:-1]:
        t, d, src, hx, text, crc = line.split('\t')
        out(d, src, text, hx, crc, t)
with open(sys.argv[2], newline='', encoding='ascii') as f:
    rows = list(csv.reader(f))
assert rows[0] == ['time', 'direction', 'source', 'length', 'hex', 'text', 'crc'], rows[0]
for t, d, src, n, hx, text, crc in rows[1:]:
    assert int(n) * 3 - 1 == len(hx), (n, hx)
    out(d, src, text, hx, crc, t)
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(reader), path("capture.log"),
                           path("capture.csv")});
    // The exit code carries any failed Python assert, with its message on standard error.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::vector<std::string> read;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) read.push_back(line.toStdString());
    // The script prints the log's records and then the CSV's, so the expected lines appear twice
    // in that order.
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(read, twice);
}
