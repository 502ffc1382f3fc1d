#include "Platform/AVFoundation/AVAssetResourceLoader.h"

#include <cctype>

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
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (m_KeepsBytes)
        m_Received.insert(m_Received.end(), data, data + length);
    m_Pieces.push_back(length);
    m_Data.currentOffset += static_cast<int64_t>(length);
    if (deallocator != nullptr)
        deallocator(bytes, length, userData);
    if (m_CancelAfter != 0 && m_Pieces.size() >= m_CancelAfter)
        m_Cancelled = true;
}
} // namespace AVFoundation
