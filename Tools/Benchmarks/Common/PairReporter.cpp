#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>

void PairReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs)
        if (!run.error_occurred && run.run_type == Run::RT_Iteration)
            m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
}

void PairReporter::PrintPair(const std::string& ours, const std::string& theirs) const
{
    auto a = m_Times.find(ours);
    auto b = m_Times.find(theirs);
    if (a == m_Times.end() || b == m_Times.end())
        return;
    std::printf("%-34s %12.2f ns   %-28s %12.2f ns   ratio %5.2f\n", ours.c_str(), a->second, theirs.c_str(), b->second,
                a->second / b->second);
}

void PairReporter::PrintPairHeading()
{
    std::printf("\nours beside the competitor (time per call; ratio = ours / theirs)\n");
}
