// Throughput of the codec's hot paths over 1 MiB of input, next to memcpy of the same bytes.

#include "bench/datapath/Codec.h"

#include "perf/codec/KernelInput.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {


// Lines of 0-120 printable characters (plain) or 1-64 hex pairs (hex), each ended by CR LF.
std::string SendBoxText(bool hex) {
    // A fixed seed gives the same text each run. RandomBytes restarts its own seed-1 stream on
    // every call, so hex lines differ only in length.
    std::mt19937 random(2);
    std::string text;
    // Room for the longest hex line: 64 bytes at up to three characters each (two digits and a
    // separator), with one to spare.
    std::vector<char> line(64 * 3 + 1);
    while (text.size() < InputSize) {
        if (hex) {
            const auto bytes = RandomBytes(1 + random() % 64);
            const int n = BytesToHexText(bytes.data(), static_cast<int>(bytes.size()), line.data(),
                                         static_cast<int>(line.size()), ' ');
            text.append(line.data(), static_cast<std::size_t>(n));
        } else {
            // random() % 121 gives 0 to 120 characters; ' ' + random() % 95 gives codes 32 to 126,
            // all printable.
            for (auto n = random() % 121; n > 0; --n)
                text.push_back(static_cast<char>(' ' + random() % 95));
        }
        text += "\r\n";
    }
    // Trimmed so every input is exactly InputSize bytes; the last line may end mid-pair or between
    // CR and LF.
    text.resize(InputSize);
    return text;
}

void BM_Memcpy(benchmark::State& state) {
    const auto input = RandomBytes(InputSize);
    std::vector<std::uint8_t> out(InputSize);
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        // Together with ClobberMemory, this keeps the copy from being dropped as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state, InputSize);
}

void BM_BytesToHexText(benchmark::State& state) {
    const auto input = RandomBytes(InputSize);
    std::vector<char> out(InputSize * 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BytesToHexText(input.data(), static_cast<int>(input.size()),
                                                out.data(), static_cast<int>(out.size()), ' '));
        benchmark::ClobberMemory();
    }
    SetThroughput(state, InputSize);
}

void BM_HexTextToBytes(benchmark::State& state) {
    const std::string input = SendBoxText(true);
    // One byte per input character is more than enough, since each byte takes at least two hex
    // digits.
    std::vector<std::uint8_t> out(input.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(HexTextToBytes(input, out.data(), -1));
        benchmark::ClobberMemory();
    }
    SetThroughput(state, input.size());
}

void BM_ReadSendGroup(benchmark::State& state) {
    const bool hex = state.range(0) != 0;
    const std::string input = SendBoxText(hex);
    // Static, so one buffer serves both the plain and the hex runs.
    static GroupBuffer buf;
    for (auto _ : state) {
        // Restarting at 0 makes each iteration walk the whole text.
        int pos = 0;
        // Reads groups until ReadSendGroup returns zero or less.
        while (ReadSendGroup(input, pos, buf, hex) > 0)
            benchmark::ClobberMemory();
        benchmark::DoNotOptimize(pos);
    }
    // Throughput counts characters of text, not decoded bytes.
    SetThroughput(state, input.size());
}

} // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BytesToHexText);
BENCHMARK(BM_HexTextToBytes);
// Arg 0 is plain text, 1 is hex text.
BENCHMARK(BM_ReadSendGroup)->ArgName("hex")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
