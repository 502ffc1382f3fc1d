/*
 * Keeps one text or image under a mutex, since setting either kind removes the other and raises
 * the change count.
 */
#include "Platform/UIKit/UIPasteboard.h"

UIPasteboard& UIPasteboard::generalPasteboard()
{
    static UIPasteboard s_General;
    return s_General;
}

NSStringRef UIPasteboard::string()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_String;
}

void UIPasteboard::setString(NSStringRef text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A nil text leaves neither kind present, yet still counts as a change.
    m_String = std::move(text);
    m_Image.clear();
    m_HasImage = false;
    ++m_ChangeCount;
}

void UIPasteboard::setImage(const std::vector<uint8_t>& imageBytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_String = nullptr;
    m_Image = imageBytes;
    // A flag of its own, so an image of zero bytes still counts as present.
    m_HasImage = true;
    ++m_ChangeCount;
}

bool UIPasteboard::hasStrings()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_String != nullptr;
}

bool UIPasteboard::hasImages()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HasImage;
}

int64_t UIPasteboard::changeCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ChangeCount;
}
