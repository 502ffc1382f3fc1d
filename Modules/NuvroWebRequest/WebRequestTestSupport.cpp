#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"

#include <chrono>

#include "Modules/NuvroWebRequest/WebRequestClock.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileSystem.h"

WebRequestTestEnvironment::WebRequestTestEnvironment(uint32_t workers)
{
    Thread::SetCurrentThreadAsMainThread();
    CreateBackgroundJobQueue(workers);
    CreateGlobalFileSystem();
    NuvroWebRequestManager::Initialize();
    SetWebRequestClock(&clock);
}

WebRequestTestEnvironment::~WebRequestTestEnvironment()
{
    NuvroWebRequestManager::Shutdown();
    DestroyBackgroundJobQueue();
    DestroyGlobalFileSystem();
    SetWebRequestClock(nullptr);
}

void RunQueuedWebRequestJobs()
{
    // Without workers the queued jobs run here; with them this thread helps.
    JobQueue& queue = GetBackgroundJobQueue()->GetQueue();
    while (queue.KickOneQueuedGroup() || queue.ExecuteOneJob())
    {
    }
}

void WebRequestTestEnvironment::Pump(TestWebConnection* connection)
{
    RunQueuedWebRequestJobs();
    if (connection != nullptr)
        connection->DeliverPending();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
}

bool WebRequestTestEnvironment::Run(NuvroWebRequest* request, TestWebConnection* connection, int32_t heldReferences)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;)
    {
        Pump(connection);
        if (request->IsDone() && request->GetReferenceCount() == heldReferences)
        {
            // The completion may have been posted by the step that just ended.
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Thread::YieldProcessor();
    }
}
