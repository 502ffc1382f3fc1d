#pragma once
// The surroundings a web request runs in under test: the main thread, a background job
// queue with the given number of workers, the file system, the initialised manager and
// a fake clock. Run drives a request to its end without sleeping: it runs queued jobs,
// plays the scripted connection and runs the main-thread jobs, within a time budget.

#include <cstdint>

#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/TestWebConnection.h"
#include "Runtime/Input/FakeClock.h"

// Runs the background queue's jobs that are ready, on the calling thread.
void RunQueuedWebRequestJobs();

class WebRequestTestEnvironment
{
public:
    explicit WebRequestTestEnvironment(uint32_t workers);
    ~WebRequestTestEnvironment();
    WebRequestTestEnvironment(const WebRequestTestEnvironment&) = delete;
    WebRequestTestEnvironment& operator=(const WebRequestTestEnvironment&) = delete;

    // Until the request is done and holds only `heldReferences` references (its step
    // runner has let go); false when the budget ran out first.
    bool Run(NuvroWebRequest* request, TestWebConnection* connection = nullptr, int32_t heldReferences = 1);
    // Runs queued jobs and main-thread jobs once, and plays the connection.
    void Pump(TestWebConnection* connection = nullptr);

    FakeClock clock;
};
