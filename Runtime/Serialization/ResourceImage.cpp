#include "Runtime/Serialization/ResourceImage.h"

#include <cstring>

#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

ResourceImage::ResourceImage(const core::string& path)
{
    FileAccessor file;
    const bool opened = file.Open(path.c_str(), kFileOpenRead);
    const uint64_t length = opened ? file.Size() : 0;
    // The image's size is 32 bits wide; a longer file cannot be held and is not read at all.
    if (length > UINT32_MAX)
    {
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    m_Size = static_cast<uint32_t>(length);
    if (m_Size != 0)
        m_Data = static_cast<uint8_t*>(AllocateLabeled(m_Size, kMemResource, 16, __FILE__, __LINE__));
    uint64_t bytesRead = 0;
    const bool read = opened && (m_Size == 0 || file.Read(0, m_Size, m_Data, &bytesRead));
    if (!read || bytesRead != m_Size)
    {
        // Keep the image, but never with bytes that were not read.
        if (m_Data != nullptr && bytesRead < m_Size)
            std::memset(m_Data + bytesRead, 0, m_Size - static_cast<size_t>(bytesRead));
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        FreeLabeled(m_Data, kMemResource);
}
