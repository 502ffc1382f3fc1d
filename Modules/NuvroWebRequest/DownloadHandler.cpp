/*
 * Takes in a response body: reads the type and length headers, collects the bytes in one growing
 * buffer, and derives the progress and the time left from what has arrived. A transfer goes
 * through OnStart first, which the time estimate counts from, then the headers and the expected
 * length, then ReceiveData for each piece. The transport's thread writes, while the counters are
 * atomics that other threads can read for the progress.
 */
#include "Modules/NuvroWebRequest/DownloadHandler.h"

#include <algorithm>
#include <cstring>

#include "Modules/NuvroWebRequest/WebRequestClock.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Runtime/Memory/MemoryManager.h"

uint64_t ParseContentLength(const char* text)
{
    if (text == nullptr)
        return 0;
    // " 42abc" loses its blank here, and the digit loop then gives 42 and stops at the "a".
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r')
        ++text;
    if (*text == '-')
        return 0;
    if (*text == '+')
        ++text;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint64_t>(*text - '0');
    return value;
}


int32_t DownloadHandler::OnStart()
{
    m_StartTime = GetWebRequestClock().GetElapsedSeconds();
    return 0;
}

void DownloadHandler::OnReceiveHeaders(const HeaderHelper& headers)
{
    if (const char* contentType = headers.Get("Content-Type"))
        m_ContentType = contentType;
    if (const char* contentLength = headers.Get("Content-Length"))
    {
        // The value is written before the flag is raised with release order, so a reader that sees
        // IsContentLengthKnown also sees the length. A header without a usable number still counts
        // as known, with 0.
        m_ContentLength = ParseContentLength(contentLength);
        m_ContentLengthKnown.store(true, std::memory_order_release);
    }
}

double DownloadHandler::GetTimeRemaining() const
{
    const uint64_t received = GetReceivedBytes();
    const uint64_t expected = IsContentLengthKnown() ? m_ContentLength : 0;
    // The comparison keeps the unsigned subtraction from wrapping when more bytes arrive than were
    // announced.
    const double left = expected > received ? static_cast<double>(expected - received) : 0.0;
    const double seconds = GetWebRequestClock().GetElapsedSeconds() - m_StartTime;
    // A rate below 0.1 bytes a second counts as 0.1, so that a stalled transfer gives a
    // long time rather than a division by zero.
    const double rate = std::max(seconds > 0.0 ? static_cast<double>(received) / seconds : 0.0, 0.1);
    return left / rate;
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create(ScriptingObjectPtr scriptObject)
{
    DownloadHandlerBuffer* handler = new DownloadHandlerBuffer();
    if (scriptObject != nullptr)
        handler->SetScriptObject(scriptObject);
    return handler;
}

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    FreeLabeled(m_Data, kMemWebRequest);
}

// The block may move, so a pointer taken from GetData earlier is no longer valid after this.
void DownloadHandlerBuffer::Grow(uint64_t capacity)
{
    m_Data = static_cast<uint8_t*>(ReallocateLabeled(m_Data, static_cast<size_t>(capacity), kDefaultMemoryAlignment, kMemWebRequest, 0, __FILE__, __LINE__));
    m_Capacity.store(capacity, std::memory_order_release);
}

uint64_t DownloadHandlerBuffer::ReceiveData(const void* data, uint64_t length)
{
    if (length == 0)
        return 0;
    const uint64_t size = GetDataSize();
    // Doubling keeps reallocations few when many small pieces arrive: with 90 of 100 bytes used,
    // 20 more grow the buffer to 200.
    if (size + length > GetCapacity())
        Grow(std::max(size + length, GetCapacity() * 2));
    std::memcpy(m_Data + size, data, static_cast<size_t>(length));
    m_Size.store(size + length, std::memory_order_release);
    AddReceivedBytes(length);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    // 0 says nothing about the length (the shell passes it when it does not know).
    if (length == 0)
        return;
    // Kept in full even when the reserve below is capped, because the progress divides by it.
    m_ExpectedLength.store(length, std::memory_order_release);
    const uint64_t reserve = std::min(length, kMaxReserveAhead);
    if (reserve > GetCapacity())
        Grow(reserve);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsContentComplete())
        return 1.0f;
    const uint64_t expected = m_ExpectedLength.load(std::memory_order_acquire);
    const uint64_t whole = expected != 0 ? expected : GetCapacity();
    if (whole == 0)
        return 0.0f;
    const double share = static_cast<double>(GetDataSize()) / static_cast<double>(whole);
    return share < 1.0 ? static_cast<float>(share) : 1.0f;
}
