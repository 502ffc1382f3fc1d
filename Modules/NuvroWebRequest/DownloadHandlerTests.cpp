/*
 * Checks the memory buffer and the raw upload handler directly, without a request or a transport.
 * The tests make the calls a transfer would make, in the same order, and read the resulting
 * numbers back; a handler goes when its creator's reference is released. Time comes from a fake
 * clock that is installed globally for one test. A handler subclass logs its script object hooks
 * and its destruction in a shared list.
 */
#include "Modules/NuvroWebRequest/DownloadHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestClock.h"
#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Runtime/Input/FakeClock.h"

namespace
{
// Outlives the handlers, so that a destructor can still add to it; a test that uses it clears it
// first.
std::vector<std::string> s_HandlerEvents;

class RecordingHandler : public DownloadHandlerBuffer
{
public:
    ~RecordingHandler() override { s_HandlerEvents.push_back("destroyed"); }

protected:
    void OnScriptObjectDetaching() override { s_HandlerEvents.push_back("detach"); }
    void OnScriptObjectAttached(ScriptingObjectPtr) override { s_HandlerEvents.push_back("attach"); }
};
} // namespace

TEST(DownloadHandler, TheScriptObjectIsDetachedBeforeItIsReplacedOrTheHandlerGoes)
{
    s_HandlerEvents.clear();
    RecordingHandler* handler = new RecordingHandler();
    handler->SetScriptObject(nullptr);
    EXPECT_TRUE(s_HandlerEvents.empty()) << "no object held, none given";
    int wrapperA = 0;
    int wrapperB = 0;
    // Only the identity of the objects matters here: the overridden hooks record an event and
    // never look at the pointer.
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperA));
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    EXPECT_EQ(handler->GetScriptObject(), reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    // No "detach" follows for the second object: when the base destructor lets go of it, virtual
    // calls no longer reach RecordingHandler.
    handler->Release();
    // The destructor lets go of the object after the derived handler is gone.
    EXPECT_EQ(s_HandlerEvents, (std::vector<std::string>{"attach", "detach", "attach", "destroyed"}));
}

TEST(DownloadHandler, ContentLengthTakesTheLeadingDigits)
{
    const struct
    {
        const char* text;
        uint64_t length;
    } cases[] = {{"42", 42}, {" 42abc", 42}, {"\t\r\n+7", 7}, {"-5", 0}, {"abc", 0}, {"", 0}, {" ", 0}, {"18446744073709551615", UINT64_MAX}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseContentLength(c.text), c.length) << (c.text ? c.text : "(null)");

    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    HeaderHelper headers;
    // The handler looks up "Content-Type", so finding this lower-case name shows that header names
    // compare without case.
    headers.Set("content-type", "text/plain", true);
    // "-5" parses to 0, but the header was there, so the length counts as known.
    headers.Set("Content-Length", "-5", true);
    handler->OnReceiveHeaders(headers);
    EXPECT_EQ(handler->GetContentType(), "text/plain");
    EXPECT_TRUE(handler->IsContentLengthKnown());
    EXPECT_EQ(handler->GetContentLength(), 0u);
    handler->Release();
}

TEST(DownloadHandler, BufferProgressFollowsTheExpectedLength)
{
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    EXPECT_EQ(handler->GetProgress(), 0.0f) << "nothing expected, nothing in";
    // Completion alone gives 1, even with no bytes in.
    handler->CompleteContent();
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    handler->Release();

    handler = DownloadHandlerBuffer::Create();
    handler->ReceiveContentLength(100);
    EXPECT_EQ(handler->GetCapacity(), 100u);
    handler->ReceiveContentLength(10);
    EXPECT_EQ(handler->GetCapacity(), 100u) << "a smaller length never shrinks the buffer";
    // The latest announcement counts for the progress, so 100 is announced again: 25 of 100 gives
    // 0.25, where 10 would have capped it at 1.
    handler->ReceiveContentLength(100);
    const std::string quarter(25, 'x');
    EXPECT_EQ(handler->ReceiveData(quarter.data(), quarter.size()), 25u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.25f);
    EXPECT_EQ(handler->GetDataSize(), 25u);
    EXPECT_EQ(handler->GetReceivedBytes(), 25u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handler->GetData()), 25), quarter);
    handler->Release();
}

// A server may announce any length: the buffer reserves a bounded amount ahead and
// grows with what really arrives, and the progress still divides by the announced length.
TEST(DownloadHandler, AnAnnouncedLengthReservesABoundedAmount)
{
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    handler->ReceiveContentLength(UINT64_MAX / 2);
    EXPECT_EQ(handler->GetCapacity(), DownloadHandlerBuffer::kMaxReserveAhead);
    handler->Release();

    handler = DownloadHandlerBuffer::Create();
    const uint64_t announced = 4 * DownloadHandlerBuffer::kMaxReserveAhead;
    handler->ReceiveContentLength(announced);
    // 32 MiB arrive in one piece against 16 MiB reserved, so the buffer has to grow; half of the
    // announced 64 MiB gives 0.5.
    const std::vector<char> half(static_cast<size_t>(announced / 2), 'a');
    handler->ReceiveData(half.data(), half.size());
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.5f);
    EXPECT_GE(handler->GetCapacity(), half.size());
    handler->Release();
}

TEST(DownloadHandler, TimeRemainingUsesTheContentLengthAndTheRateSoFar)
{
    FakeClock clock(100.0);
    // Set before OnStart, which takes the start time from this clock, and taken out again at the
    // end, since the clock is a local.
    SetWebRequestClock(&clock);
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    handler->OnStart();
    HeaderHelper headers;
    headers.Set("Content-Length", "1000", true);
    handler->OnReceiveHeaders(headers);
    const std::string part(250, 'b');
    handler->ReceiveData(part.data(), part.size());
    clock.Advance(5.0);
    // 250 bytes in 5 s: 50 a second, 750 left.
    EXPECT_DOUBLE_EQ(handler->GetTimeRemaining(), 15.0);
    handler->Release();

    // No bytes yet: the rate counts as 0.1 a second.
    handler = DownloadHandlerBuffer::Create();
    handler->OnStart();
    handler->OnReceiveHeaders(headers);
    clock.Advance(1.0);
    EXPECT_DOUBLE_EQ(handler->GetTimeRemaining(), 10000.0);
    handler->Release();
    SetWebRequestClock(nullptr);
}

TEST(UploadHandler, RawHandlerReadsChunksAndProgress)
{
    UploadHandlerRaw* empty = UploadHandlerRaw::Create(nullptr, 0);
    char byte = 0;
    EXPECT_EQ(empty->Read(&byte, 1, 1), -1) << "no data at all";
    uint64_t length = 10;
    EXPECT_EQ(empty->GetChunk(length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(empty->GetProgress(), 1.0f);
    EXPECT_EQ(empty->GetData(), nullptr);
    empty->Release();

    const std::vector<uint8_t> bytes(1300, 7);
    UploadHandlerRaw* raw = UploadHandlerRaw::Create(bytes.data(), bytes.size());
    std::vector<uint8_t> out(2000);
    // The two numbers are multiplied, so 250 times 4 asks for 1000 bytes, and the result is
    // counted in bytes.
    EXPECT_EQ(raw->Read(out.data(), 250, 4), 1000);
    EXPECT_FLOAT_EQ(raw->GetProgress(), 1000.0f / 1300.0f);
    length = 1024;
    // GetChunk cuts length down to what is left and points into the handler's own data. It does
    // not move the position: the Read after it still gets the same 300 bytes.
    const uint8_t* chunk = raw->GetChunk(length);
    EXPECT_EQ(length, 300u) << "asked for 1024 with 300 left";
    EXPECT_EQ(chunk, raw->GetData() + 1000);
    EXPECT_EQ(raw->Read(out.data(), 1, 2000), 300);
    EXPECT_EQ(raw->Read(out.data(), 1, 2000), 0) << "at the end";
    EXPECT_EQ(raw->GetRemaining(), 0u);
    raw->Advance(5);
    EXPECT_EQ(raw->GetRemaining(), 0u) << "past the end";
    raw->Reset();
    EXPECT_EQ(raw->GetRemaining(), 1300u);
    // The product does not fit in 64 bits. The 1300 bytes left bound the copy, which fits the 2000
    // bytes of out.
    EXPECT_EQ(raw->Read(out.data(), UINT64_MAX, 2), 1300) << "an overflowing request takes what is left";
    raw->Release();
}
