// Throughput of the frame engines over 1 MiB of input: the hex dump, every checksum of the
// catalogue, the frame assembler and the log and CSV captures. Compare with BytesToHexText in
// CodecBench (the hex view).

#include "bench/datapath/CaptureFormat.h"
#include "bench/datapath/ChecksumCatalogue.h"
#include "bench/datapath/FrameAssembler.h"
#include "bench/datapath/HexDump.h"

#include "perf/codec/KernelInput.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {


// The input cut into frames of range(0) bytes, each dumped into one reused buffer.
void BM_HexDump(benchmark::State& state) {
    const auto input = RandomBytes(InputSize);
    const auto frameSize = static_cast<std::size_t>(state.range(0));
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (std::size_t at = 0; at < input.size(); at += frameSize)
            HexDump::appendFrame(std::span(input).subspan(at, frameSize), out);
        benchmark::DoNotOptimize(out.data());
    }
    SetThroughput(state, InputSize);
}

void BM_Checksum(benchmark::State& state) {
    const ChecksumKind& kind = ChecksumCatalogue::kinds()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(kind.name));
    const auto input = RandomBytes(InputSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(kind.compute(input, 0x0D));
    SetThroughput(state, InputSize);
}

// Chunks of 1024 bytes of text lines of 64 bytes, framed at line ends with a gap.
void BM_FrameAssembler(benchmark::State& state) {
    auto input = RandomBytes(InputSize);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = i % 64 == 63 ? '\n' : static_cast<std::uint8_t>('A' + input[i] % 26);
    std::size_t frames = 0;
    FrameAssembler assembler([&frames](const Frame&) { ++frames; },
                             {std::chrono::milliseconds(20), true});
    const FrameSource source{FrameDirection::Received, "10.0.0.5:7000"};
    for (auto _ : state) {
        const ArrivalTime at = ArrivalTime::now();
        for (std::size_t offset = 0; offset < input.size(); offset += 1024)
            assembler.push(source, std::span(input).subspan(offset, 1024), at);
        assembler.flush();
    }
    benchmark::DoNotOptimize(frames);
    SetThroughput(state, InputSize);
}

// Frames of 64 bytes as log lines (range 0) or CSV records (range 1).
void BM_Capture(benchmark::State& state) {
    const CaptureFormat format =
        state.range(0) == 0 ? CaptureFormat::TimeStampedLog : CaptureFormat::Csv;
    state.SetLabel(std::string(captureFormatName(format)));
    const auto input = RandomBytes(InputSize);
    const FrameSource source{FrameDirection::Received, "10.0.0.5:7000"};
    std::string out;
    for (auto _ : state) {
        out.clear();
        const ArrivalTime at = ArrivalTime::now();
        for (std::size_t offset = 0; offset < input.size(); offset += 64)
            appendCaptureRecord(format, Frame{std::span(input).subspan(offset, 64), source, at},
                                FrameCheck::Matches, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetThroughput(state, InputSize);
}

} // namespace

BENCHMARK(BM_HexDump)->ArgName("frame")->Arg(64)->Arg(4096);
BENCHMARK(BM_Checksum)->ArgName("kind")->DenseRange(0, 8);
BENCHMARK(BM_FrameAssembler);
BENCHMARK(BM_Capture)->ArgName("csv")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
