#pragma once
// Stand-in for the loading requests that AVFoundation's resource loader hands its
// delegate when a player reads a URL of a scheme the platform does not know: an optional
// content-information part (content type, length, whether byte ranges are served) and an
// optional data part (requested offset and length). The delegate answers with pieces of
// data and finishes the request; the platform may cancel it at any time. Each piece's
// bytes stay the delegate's: the platform copies them and then calls the piece's
// deallocator, as it releases an NSData made without copying.

#include <cstddef>
#include <cstdint>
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

    void respondWithData(void* bytes, size_t length, Deallocator deallocator, void* userData);
    void finishLoading() { m_Finished = true; }
    bool isFinished() const { return m_Finished; }
    void cancel() { m_Cancelled = true; }
    bool isCancelled() const { return m_Cancelled; }

    // What the platform received, for the stand-in's users.
    const std::vector<uint8_t>& ReceivedBytes() const { return m_Received; }
    const std::vector<size_t>& PieceSizes() const { return m_Pieces; }
    // Whether the bytes of the pieces are kept (the default); the sizes always are.
    void SetKeepsBytes(bool keeps) { m_KeepsBytes = keeps; }
    // Cancels the request once that many pieces have arrived (0: never).
    void CancelAfterPieces(size_t pieces) { m_CancelAfter = pieces; }

private:
    std::string m_URL;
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
} // namespace AVFoundation
