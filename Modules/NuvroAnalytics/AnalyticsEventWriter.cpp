/*
 * Builds each event as a tree of JSON values in a pool over a reused buffer, then renders the tree
 * into the caller's text. The event adds its own fields through WriteFields, either straight into
 * the root or, with a version, into a nested "msg" object. When a tree spills over the buffer, the
 * buffer is replaced by a larger one after the event is done.
 */
#include "Modules/NuvroAnalytics/AnalyticsEventWriter.h"

#include <charconv>

#include <rapidjson/writer.h>

#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Runtime/Logging/DebugAssert.h"

namespace NuvroEngine::Analytics
{
namespace
{
// The JSON writer's output: appended to a text that keeps its capacity.
class TextOutput
{
public:
    typedef char Ch;
    void SetText(std::string& text) { m_Text = &text; }
    void Put(char c) { m_Text->push_back(c); }
    void Flush() {}

private:
    std::string* m_Text = nullptr;
};

// Room the pool needs beside the values it holds.
constexpr size_t kPoolHeaderBytes = 64;
// Where an event overflows the pool before it has grown.
constexpr size_t kOverflowChunkBytes = 4 * 1024;

void AppendVersion(std::string& text, uint32_t version)
{
    // The largest uint32_t has 10 digits, so 16 bytes suffice; to_chars writes no terminator, so
    // the length comes from its end pointer.
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), version);
    text.append(".v");
    text.append(digits, static_cast<size_t>(result.ptr - digits));
}
} // namespace

struct AnalyticsEventWriter::State
{
    rapidjson::CrtAllocator chunks;
    std::unique_ptr<char[]> pool;
    size_t poolBytes = 0;
    TextOutput output;
    rapidjson::CrtAllocator writerStack;
    // Declared after writerStack, whose address it holds, so that it is also destroyed first.
    rapidjson::Writer<TextOutput> writer{&writerStack};
    bool writing = false;
};

AnalyticsEventWriter::AnalyticsEventWriter() : m_State(std::make_unique<State>())
{
    m_State->pool = std::make_unique<char[]>(kInitialPoolBytes);
    m_State->poolBytes = kInitialPoolBytes;
}

AnalyticsEventWriter::~AnalyticsEventWriter() = default;

size_t AnalyticsEventWriter::GetPoolBytes() const
{
    return m_State->poolBytes;
}

// The prefix must not view `type` or `json`, as both are cleared before it is read. With version 0
// it is ignored.
void AnalyticsEventWriter::Write(BaseAnalyticsEvent& event, uint32_t version, std::optional<std::string_view> prefix, std::string& type, std::string& json)
{
    State& state = *m_State;
    DebugAssertMsg(!state.writing, "an event is written while another one is");
    // WriteFields runs inside this call, and a nested Write would build over the values of the
    // outer event.
    state.writing = true;
    type.clear();
    json.clear();
    if (version != 0)
    {
        if (prefix.has_value())
        {
            type.append(*prefix);
            type.push_back('.');
        }
        type.append(event.GetName().c_str(), event.GetName().size());
        AppendVersion(type, version);
    }
    else
        type.append(event.GetName().c_str(), event.GetName().size());

    size_t used = 0;
    bool overflowed = false;
    {
        AnalyticsJsonAllocator allocator(state.pool.get(), state.poolBytes, kOverflowChunkBytes, &state.chunks);
        // Taken before any value is added; a larger capacity later means a chunk was added.
        const size_t ownRoom = allocator.Capacity();
        rapidjson::Value root(rapidjson::kObjectType);
        AnalyticsJsonObject rootObject(root, allocator);
        rootObject.AddString("type", core::string_ref(type.data(), type.size()));
        if (version != 0)
        {
            rapidjson::Value message(rapidjson::kObjectType);
            AnalyticsJsonObject messageObject(message, allocator);
            event.WriteFields(messageObject);
            // Moves the message into the root, so its fields have to be complete by now.
            rootObject.AddValue("msg", message);
        }
        else
            event.WriteFields(rootObject);
        state.output.SetText(json);
        // Clears the nesting of the event before, without which the writer would not accept a
        // second root.
        state.writer.Reset(state.output);
        root.Accept(state.writer);
        used = allocator.Size();
        overflowed = allocator.Capacity() > ownRoom;
    }
    // Waits for the block above to end, since its allocator and values lie in the buffer replaced
    // here. With 10000 bytes used the new size is 2 * (10000 + 64) = 20128.
    if (overflowed)
    {
        // Twice what this event used, so that events of its size fit from now on.
        state.poolBytes = 2 * (used + kPoolHeaderBytes);
        state.pool = std::make_unique<char[]>(state.poolBytes);
    }
    state.writing = false;
}
} // namespace NuvroEngine::Analytics
