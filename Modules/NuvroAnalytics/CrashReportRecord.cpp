#include "Modules/NuvroAnalytics/CrashReportRecord.h"

bool CrashThread::AddFrame(const CrashFrame& frame)
{
    if (frames.size() >= kMaximumFrames)
        return false;
    frames.push_back(frame);
    return true;
}

bool CrashReportRecord::AddThread(const CrashThread& thread)
{
    if (threads.size() >= kMaximumThreads)
        return false;
    threads.push_back(thread);
    return true;
}
