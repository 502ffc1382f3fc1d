// SecondsSinceBoot and GetElapsedSeconds beside a bare clock_gettime; the crash
// writer's append of one log record (a 128-byte message with its length computed in
// counting mode first) into its buffer beside memcpy of the same bytes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <benchmark/benchmark.h>

#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Platform/CrashKit/CrashWire.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Each service is timed beside a plain system or library call that does comparable work, and main
// prints the pairs. The clock benchmarks pass each reading to DoNotOptimize so that the compiler
// has to produce it. The two record benchmarks fill identical rings and use a counting writer to
// learn how many bytes an iteration stands for, which gives both a throughput on the same basis.
void BM_SecondsSinceBoot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SecondsSinceBoot());
}
BENCHMARK(BM_SecondsSinceBoot);

void BM_GetElapsedSeconds(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetElapsedSeconds());
}
BENCHMARK(BM_GetElapsedSeconds);

void BM_ClockGettime(benchmark::State& state)
{
    for (auto _ : state)
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_ClockGettime);

// Records per iteration; the writer's buffer (4 KB) is flushed to /dev/null when full.
constexpr int kRecords = 16;

void BM_CrashRecordAppend(benchmark::State& state)
{
    const std::string message(128, 'm');
    CrashReportingState ring(kRecords);
    // Fills the ring exactly to its capacity of 16. The messages alone come to 16 * 128 = 2048
    // bytes an iteration, before any other fields.
    for (int i = 0; i < kRecords; ++i)
        ring.AddLogMessage(CrashLogEntry(message.c_str(), 1000 + i, i, 3));
    FILE* sink = fopen("/dev/null", "w");
    // The writer uses the descriptor that sink owns and lives across iterations, so a partly
    // filled buffer carries over and the flushes are spread over many of them.
    CrashWireWriter writer(fileno(sink));
    for (auto _ : state)
        CrashReporter::WriteLogAndMetadataFields(writer, ring);
    // Whatever is still buffered has to go out before fclose makes the descriptor invalid.
    writer.Flush();
    fclose(sink);
    // Built without a descriptor, this writer only counts. It runs after the timed loop to find
    // the size of one iteration's output.
    CrashWireWriter counter;
    CrashReporter::WriteLogAndMetadataFields(counter, ring);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(counter.Count()));
}
BENCHMARK(BM_CrashRecordAppend);

void BM_MemcpySameBytes(benchmark::State& state)
{
    // The bytes the writer produces for the same records, copied into a same-sized buffer.
    const std::string message(128, 'm');
    CrashReportingState ring(kRecords);
    for (int i = 0; i < kRecords; ++i)
        ring.AddLogMessage(CrashLogEntry(message.c_str(), 1000 + i, i, 3));
    CrashWireWriter counter;
    CrashReporter::WriteLogAndMetadataFields(counter, ring);
    const size_t size = size_t(counter.Count());
    std::string source(size, 'x');
    static char buffer[4096];
    // Kept outside the loop so that the fill level carries over between iterations, as it does in
    // the writer.
    size_t used = 0;
    FILE* sink = fopen("/dev/null", "w");
    for (auto _ : state)
    {
        for (size_t done = 0; done < size;)
        {
            if (used == sizeof(buffer))
            {
                fwrite(buffer, 1, used, sink);
                used = 0;
            }
            // Copies no more than the room left. With a size of 3000, the second iteration copies
            // 1096 bytes to fill the 4096, writes the buffer out, then copies the other 1904.
            const size_t chunk = std::min(size - done, sizeof(buffer) - used);
            memcpy(buffer + used, source.data() + done, chunk);
            used += chunk;
            done += chunk;
        }
        // Makes the compiler treat the buffer as read, so the copies cannot be dropped.
        benchmark::ClobberMemory();
    }
    fclose(sink);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MemcpySameBytes);
}

int main(int argc, char** argv)
{
    // These names have no iteration suffix because the benchmarks are registered without a fixed
    // count. BM_ClockGettime is the baseline for both clocks.
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SecondsSinceBoot", "BM_ClockGettime");
        reporter.PrintPair("BM_GetElapsedSeconds", "BM_ClockGettime");
        reporter.PrintPair("BM_CrashRecordAppend", "BM_MemcpySameBytes");
    });
}
