// The package layer's receive side on any byte stream, with any frame bytes and package size:
// packages never exceed the package size, and a package framed by the layer's own encoder
// decodes back to its bytes whatever noise came before it.

#include "bench/serial/FrameDecoder.h"
#include "bench/serial/Tcommpkg.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ZaldoComm32;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const FrameDecoder::Marks marks{input.ConsumeIntegral<std::uint8_t>(),
                                    input.ConsumeIntegral<std::uint8_t>(),
                                    input.ConsumeIntegral<std::uint8_t>()};
    const bool doubleMark = input.ConsumeBool();
    const std::size_t packageSize = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::vector<std::uint8_t> package = input.ConsumeBytes<std::uint8_t>(packageSize);
    const std::vector<std::uint8_t> stream = input.ConsumeRemainingBytes<std::uint8_t>();

    FrameDecoder decoder;
    decoder.setCapacity(packageSize);
    std::vector<std::vector<std::uint8_t>> received;
    const FrameDecoder::Completed keep = [&](const std::uint8_t* bytes, std::uint32_t length,
                                             bool) {
        check(length <= packageSize);
        received.emplace_back(bytes, bytes + length);
    };
    // The stream arrives in pieces of any size; the decoder keeps its state between them.
    const std::size_t cut = stream.empty() ? 0 : stream[0] % stream.size();
    decoder.decode(stream.data(), cut, marks, keep);
    decoder.decode(stream.data() + cut, stream.size() - cut, marks, keep);

    // Distinct frame bytes make the frame transparent: after any noise, a frame of the
    // package decodes to the package.
    if (marks.head == marks.tail || marks.head == marks.ctrl || marks.tail == marks.ctrl) return 0;
    std::vector<std::uint8_t> frame(2 * package.size() + 4);
    const std::uint32_t length =
        TCommPackage::encodeFrame(package.data(), static_cast<std::uint32_t>(package.size()),
                                  marks.head, marks.tail, marks.ctrl, doubleMark, frame.data());
    check(length <= frame.size());
    // A ctrl byte left hanging by the noise would swallow the head; the line's idle time ends
    // it in practice, here a tail outside a frame does.
    const std::uint8_t settle[] = {marks.tail};
    decoder.decode(settle, 1, marks, keep);
    received.clear();
    decoder.decode(frame.data(), length, marks, keep);
    check(received.size() == 1 && received[0] == package);
    return 0;
}
