#pragma once

// What a pane writes to its receive file, one choice per file:
// - "As shown": the receive display's own text, written by the pane as it always was;
// - "Raw bytes": exactly the bytes of each frame, nothing added, so the file equals what the
//   peer sent;
// - "Time-stamped log": one line a frame (LF), fields separated by TAB:
//     time  direction  source  hex  text  check
//   time in ISO 8601 local time with milliseconds, direction "RX" or "TX", the peer's address
//   for network data (empty for serial), the bytes as upper-case pairs separated by blanks, the
//   bytes as escaped text (EscapedText.h), and the received-frame check: "ok", "bad" (the
//   frame's checksum does not match) or empty when frames are not checked;
// - "CSV": the header "time,direction,source,length,hex,text,crc" once at the start of the file,
//   then one record a frame (CRLF) with the same fields and the byte count, quoted as RFC 4180
//   has it.
// Records are appended to the caller's buffer; pure functions, any thread may call them.

#include "bench/datapath/Frame.h"

#include <optional>
#include <string>
#include <string_view>

enum class CaptureFormat { AsShown, RawBytes, TimeStampedLog, Csv };

// The name stored in the settings file ("as-shown", "raw", "log", "csv") and back.
std::string_view captureFormatName(CaptureFormat format);
std::optional<CaptureFormat> captureFormatFromName(std::string_view name);

// The name in the format list.
std::string_view captureFormatDisplayName(CaptureFormat format);

// What a new (empty) file starts with: the CSV header, nothing for the other formats.
std::string_view captureFileHeader(CaptureFormat format);

// Appends the frame's record to `out`. Returns false, writing nothing, for "As shown", whose
// text is the display's and not made from frames.
bool appendCaptureRecord(CaptureFormat format, const Frame& frame, FrameCheck check,
                         std::string& out);
