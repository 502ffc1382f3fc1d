#pragma once
// Writes events with their envelope (see AnalyticsEvents.h) into texts the caller keeps,
// reusing everything it needs from one event to the next: the JSON values are built in a
// pool over a buffer of its own that is rewound after each event (and grown once when an
// event did not fit, so that an event of that size fits from then on), and the JSON
// writer with its nesting stack renders straight into the caller's text. With texts that
// keep their capacity, writing an event allocates nothing once the sizes have been seen.
//
// One thread at a time; an event is written completely before the next one starts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace NuvroEngine::Analytics
{
class BaseAnalyticsEvent;

class AnalyticsEventWriter
{
public:
    static constexpr size_t kInitialPoolBytes = 8 * 1024;

    AnalyticsEventWriter();
    ~AnalyticsEventWriter();
    AnalyticsEventWriter(const AnalyticsEventWriter&) = delete;
    AnalyticsEventWriter& operator=(const AnalyticsEventWriter&) = delete;

    // Replaces `type` with the event's type and `json` with its envelope, one compact line.
    // Without a prefix a version other than 0 gives "<name>.v<version>".
    void Write(BaseAnalyticsEvent& event, uint32_t version, std::optional<std::string_view> prefix, std::string& type, std::string& json);

    size_t GetPoolBytes() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace NuvroEngine::Analytics
