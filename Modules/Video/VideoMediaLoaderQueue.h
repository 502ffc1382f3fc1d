#pragma once
// The media loader's update queue: what the platform reports on its own threads (loaded
// keys, item status, finished seeks, the end of the item, errors) becomes tasks that the
// owning playback runs on the main thread once per frame, so that every engine callback
// runs there. A flush runs the tasks queued before it, in order; tasks queued while it runs
// wait for the next flush. Once the loader is terminated (its owner goes away) nothing is
// queued any more, queued tasks are dropped and a flush stops before the next task.

#include <functional>
#include <vector>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class VideoMediaLoaderQueue
{
public:
    typedef std::function<void()> Task;
    typedef void (*ErrorCallback)(void* target, const char* message);

    // Any thread; dropped once terminated.
    void Add(Task task);
    // Main thread.
    void Flush();
    // Main thread: no task runs or is queued from here on.
    void Terminate();
    bool IsTerminated() const;
    size_t GetQueuedCount() const;

    void SetErrorCallback(ErrorCallback callback, void* target)
    {
        m_ErrorCallback = callback;
        m_ErrorTarget = target;
    }
    // On the main thread the error callback runs at once; from any other thread it is
    // queued for the next flush.
    void ReportError(const core::string& message);

private:
    mutable SpinLock m_Lock;
    std::vector<Task> m_Tasks;
    std::vector<Task> m_Running;
    bool m_Terminated = false;
    ErrorCallback m_ErrorCallback = nullptr;
    void* m_ErrorTarget = nullptr;
};
