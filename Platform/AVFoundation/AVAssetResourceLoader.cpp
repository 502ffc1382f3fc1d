/*
 * Carries a loading request from the platform's side to a delegate and back. Load hands the
 * request over and sleeps on the request's condition variable; the delegate, on whatever thread it
 * likes, appends pieces and finishes it, which wakes the waiter. Each request guards its progress
 * with its own mutex, while the loader's mutex guards the delegate pointer and is not held during
 * the wait. If the time-out passes first, the request is cancelled and the delegate is told.
 */
#include "Platform/AVFoundation/AVAssetResourceLoader.h"

#include <atomic>
#include <cctype>
#include <chrono>

namespace AVFoundation
{
AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(std::string url, bool wantsContentInformation, bool wantsData, int64_t offset, int64_t length)
    : m_URL(std::move(url)), m_WantsContentInformation(wantsContentInformation), m_WantsData(wantsData)
{
    m_Data.requestedOffset = offset;
    m_Data.requestedLength = length;
    m_Data.currentOffset = offset;
}

std::string AVAssetResourceLoadingRequest::URLScheme() const
{
    const size_t end = m_URL.find("://");
    if (end == std::string::npos || end == 0)
        return std::string();
    for (size_t i = 0; i < end; ++i)
        if (!std::isalpha(static_cast<unsigned char>(m_URL[i])))
            return std::string();
    return m_URL.substr(0, end);
}

void AVAssetResourceLoadingRequest::respondWithData(void* bytes, size_t length, Deallocator deallocator, void* userData)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        // Pieces that arrive after the end or a cancel add no bytes, but their sizes and the
        // offset are still counted below.
        if (m_KeepsBytes && !m_Finished && !m_Cancelled)
            m_Received.insert(m_Received.end(), data, data + length);
        m_Pieces.push_back(length);
        m_Data.currentOffset += static_cast<int64_t>(length);
        if (m_CancelAfter != 0 && m_Pieces.size() >= m_CancelAfter)
            m_Cancelled = true;
    }
    // The waiter is woken and the deallocator run after the lock is released, so a deallocator may
    // call back into this request without deadlock.
    m_Changed.notify_all();
    if (deallocator != nullptr)
        deallocator(bytes, length, userData);
}

void AVAssetResourceLoadingRequest::finishLoading()
{
    finishLoadingWithError(std::string());
}

void AVAssetResourceLoadingRequest::finishLoadingWithError(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The first finish wins; a later one can neither replace the error nor clear it.
        if (m_Finished)
            return;
        m_Finished = true;
        m_Error = error;
    }
    m_Changed.notify_all();
}

bool AVAssetResourceLoadingRequest::isFinished() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Finished;
}

std::string AVAssetResourceLoadingRequest::error() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Error;
}

void AVAssetResourceLoadingRequest::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Cancelled = true;
    }
    m_Changed.notify_all();
}

bool AVAssetResourceLoadingRequest::isCancelled() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Cancelled;
}

bool AVAssetResourceLoadingRequest::WaitUntilFinished(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Checked again on each wake-up, since pieces of data also notify and a condition variable may
    // wake for no reason.
    const auto done = [this] { return m_Finished || m_Cancelled; };
    if (seconds > 0.0)
        m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), done);
    // A cancelled request that was not finished gives false here, as does one that ran out of
    // time.
    return m_Finished && m_Error.empty();
}

namespace
{
std::atomic<double> s_LoadingTimeout{30.0};
}

void SetResourceLoadingTimeout(double seconds)
{
    // Negative values and NaN both fail the comparison and become zero, which means no waiting at
    // all.
    s_LoadingTimeout.store(seconds > 0.0 ? seconds : 0.0);
}

double GetResourceLoadingTimeout()
{
    return s_LoadingTimeout.load();
}

void AVAssetResourceLoader::setDelegate(AVAssetResourceLoaderDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
}

bool AVAssetResourceLoader::HasDelegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate != nullptr;
}

bool AVAssetResourceLoader::Load(AVAssetResourceLoadingRequest& request)
{
    {
        // Held while the delegate decides, so that clearing the delegate waits for it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Delegate == nullptr || !m_Delegate->shouldWaitForLoadingOfRequestedResource(request))
            return false;
    }
    if (request.WaitUntilFinished(GetResourceLoadingTimeout()))
        return true;
    // Reached by a time-out and also by a request cancelled while it waited. A request that
    // finished with an error skips this, since its delegate is already done with it.
    if (!request.isFinished())
    {
        request.cancel();
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Looked up again because the delegate may have been cleared or replaced while the lock
        // was free during the wait.
        if (m_Delegate != nullptr)
            m_Delegate->didCancelLoadingRequest(request);
    }
    return false;
}
} // namespace AVFoundation
