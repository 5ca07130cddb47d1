// The send loops' group readers on any send box text and any data file: every call moves the
// cursor forward or ends the groups, no group is larger than a group may be, and the whole
// input is walked in a bounded number of groups.
// (A group of 0 bytes ends the send loop, so it ends the walk here too.)

#include "bench/datapath/Codec.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void walkSendBox(std::string_view text, bool hex) {
    GroupBuffer buf;
    int pos = 0;
    for (;;) {
        const int before = pos;
        const int count = ReadSendGroup(text, pos, buf, hex);
        if (count <= 0) break;
        check(count <= MaxGroupBytes);
        check(pos > before && static_cast<std::size_t>(pos) <= text.size());
    }
}

void walkDataFile(const QByteArray& content, bool hex) {
    QBuffer file;
    file.setData(content);
    check(file.open(QIODevice::ReadOnly));
    GroupBuffer buf;
    std::int64_t pos = 0;
    for (;;) {
        const std::int64_t before = pos;
        const int count = ReadFileGroup(file, pos, buf, hex);
        check(count >= 0); // a buffer always seeks and reads
        check(count <= MaxGroupBytes);
        check(pos >= before && pos <= content.size());
        if (count == 0) break; // as for the send loop: the end, or a line without digits
        check(pos > before);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    walkSendBox(text, false);
    walkSendBox(text, true);
    const QByteArray content = bytesOf(data, size);
    walkDataFile(content, false);
    walkDataFile(content, true);
    return 0;
}
