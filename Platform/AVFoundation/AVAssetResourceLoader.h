#pragma once
// Stand-in for the loading requests that AVFoundation's resource loader hands its
// delegate when a player reads a URL of a scheme the platform does not know: an optional
// content-information part (content type, length, whether byte ranges are served) and an
// optional data part (requested offset and length). The delegate answers with pieces of
// data and finishes the request; the platform may cancel it at any time. Each piece's
// bytes stay the delegate's: the platform copies them and then calls the piece's
// deallocator, as it releases an NSData made without copying.
//
// The resource loader of an asset hands its requests to a delegate and waits for each to
// finish, at most the loading time-out (30 s unless changed): a request the delegate never
// finishes is cancelled then, the delegate is told, and the read fails.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace AVFoundation
{
struct AVAssetResourceLoadingContentInformationRequest
{
    std::string contentType;
    int64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
};

struct AVAssetResourceLoadingDataRequest
{
    int64_t requestedOffset = 0;
    int64_t requestedLength = 0;
    // Advanced by every piece of data given.
    int64_t currentOffset = 0;
};

class AVAssetResourceLoadingRequest
{
public:
    typedef void (*Deallocator)(void* bytes, size_t length, void* userData);

    // A request of the URL asking for content information, data, or both.
    AVAssetResourceLoadingRequest(std::string url, bool wantsContentInformation, bool wantsData, int64_t offset = 0, int64_t length = 0);

    const std::string& URL() const { return m_URL; }
    // The letters before "://", or empty.
    std::string URLScheme() const;
    AVAssetResourceLoadingContentInformationRequest* contentInformationRequest() { return m_WantsContentInformation ? &m_ContentInformation : nullptr; }
    AVAssetResourceLoadingDataRequest* dataRequest() { return m_WantsData ? &m_Data : nullptr; }

    // The delegate's answers, from any thread.
    void respondWithData(void* bytes, size_t length, Deallocator deallocator, void* userData);
    void finishLoading();
    void finishLoadingWithError(const std::string& error);
    bool isFinished() const;
    // The error the delegate finished with, empty for none.
    std::string error() const;
    void cancel();
    bool isCancelled() const;
    // Waits until the request is finished or cancelled, at most the seconds given (none
    // for zero); true when it finished without error.
    bool WaitUntilFinished(double seconds);

    // What the platform received, for the stand-in's users.
    const std::vector<uint8_t>& ReceivedBytes() const { return m_Received; }
    const std::vector<size_t>& PieceSizes() const { return m_Pieces; }
    // Whether the bytes of the pieces are kept (the default); the sizes always are.
    void SetKeepsBytes(bool keeps) { m_KeepsBytes = keeps; }
    // Cancels the request once that many pieces have arrived (0: never).
    void CancelAfterPieces(size_t pieces) { m_CancelAfter = pieces; }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_URL;
    std::string m_Error;
    bool m_WantsContentInformation;
    bool m_WantsData;
    AVAssetResourceLoadingContentInformationRequest m_ContentInformation;
    AVAssetResourceLoadingDataRequest m_Data;
    std::vector<uint8_t> m_Received;
    std::vector<size_t> m_Pieces;
    size_t m_CancelAfter = 0;
    bool m_KeepsBytes = true;
    bool m_Finished = false;
    bool m_Cancelled = false;
};

class AVAssetResourceLoaderDelegate
{
public:
    // True when the delegate takes the request and finishes it, now or later, from any
    // thread; false fails it at once.
    virtual bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request) = 0;
    virtual void didCancelLoadingRequest(AVAssetResourceLoadingRequest& request) = 0;

protected:
    ~AVAssetResourceLoaderDelegate() = default;
};

class AVAssetResourceLoader
{
public:
    // Null clears it; returns once no call into the previous delegate is under way.
    void setDelegate(AVAssetResourceLoaderDelegate* delegate);
    bool HasDelegate() const;
    // Hands the request to the delegate and waits for it (the platform's side). False when
    // there is no delegate, it refused or failed the request, or the time-out ran out.
    bool Load(AVAssetResourceLoadingRequest& request);

private:
    mutable std::mutex m_Mutex;
    AVAssetResourceLoaderDelegate* m_Delegate = nullptr;
};

// Seconds a loading request (and so a key load that reads through the delegate) may wait
// for the delegate; zero gives up at once on a request not finished when handed over.
void SetResourceLoadingTimeout(double seconds);
double GetResourceLoadingTimeout();
} // namespace AVFoundation
