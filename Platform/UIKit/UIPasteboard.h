#pragma once
// The general pasteboard: one item, a text or an image, in memory.

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Foundation/FoundationObject.h"

class UIPasteboard
{
public:
    static UIPasteboard& generalPasteboard();

    // The text item; nil when the pasteboard holds an image or nothing.
    NSStringRef string();
    // Replaces the item with the text; nil empties the pasteboard.
    void setString(NSStringRef text);
    void setImage(const std::vector<uint8_t>& imageBytes);
    bool hasStrings();
    bool hasImages();
    int64_t changeCount();

private:
    std::mutex m_Mutex;
    NSStringRef m_String;
    std::vector<uint8_t> m_Image;
    bool m_HasImage = false;
    int64_t m_ChangeCount = 0;
};
