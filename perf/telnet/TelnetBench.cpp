// The Telnet layer's cost on a connection's data: decoding and escaping 64 KiB reads of
// random bytes (one 0xFF in 256) and of all 0xFF (every byte doubled on the wire), next to
// a plain copy of the same bytes, which is what the data path does with remote control off.

#include "redirector/telnet/TelnetConnection.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr std::size_t ReadSize = 64 * 1024;

class Quiet : public TelnetConnection::Observer {
    void optionChanged(TelnetConnection::Side, std::uint8_t, bool) override {}
    void subnegotiationReceived(std::uint8_t, std::string_view) override {}
    void subnegotiationDropped() override {}
};

std::string payload(bool allIac) {
    if (allIac) return std::string(ReadSize, '\xff');
    std::string bytes(ReadSize, '\0');
    std::mt19937 random(16);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

void setThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ReadSize));
}

void BM_Copy(benchmark::State& state) {
    const std::string data = payload(false);
    std::string out;
    for (auto _ : state) {
        out.clear();
        out.append(data);
        benchmark::DoNotOptimize(out.data());
    }
    setThroughput(state);
}

void BM_Escape(benchmark::State& state) {
    const std::string data = payload(state.range(0) != 0);
    std::string wire;
    for (auto _ : state) {
        wire.clear();
        TelnetConnection::escape(data, wire);
        benchmark::DoNotOptimize(wire.data());
    }
    setThroughput(state);
}

void BM_Decode(benchmark::State& state) {
    std::string wire;
    TelnetConnection::escape(payload(state.range(0) != 0), wire);
    Quiet quiet;
    TelnetConnection connection(quiet);
    std::string data;
    for (auto _ : state) {
        data.clear();
        connection.decode(wire, data);
        benchmark::DoNotOptimize(data.data());
    }
    setThroughput(state);
}

} // namespace

BENCHMARK(BM_Copy);
BENCHMARK(BM_Escape)->ArgName("allIac")->Arg(0)->Arg(1);
BENCHMARK(BM_Decode)->ArgName("allIac")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
