/*
 * Checks that reusing one writer changes nothing in the output and costs no allocations once its
 * pool has grown. The first test compares a shared writer with a new one per event, over rows that
 * shrink, change shape and switch the envelope. The second writes two equally large events and
 * counts the allocations of the second. Both use separate but equal event objects, because writing
 * a WideEvent empties its parameters.
 */
#include "Modules/NuvroAnalytics/AnalyticsEventWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/TestAnalyticsAllocations.h"

using namespace NuvroEngine::Analytics;

namespace
{
// An event with `count` parameters "p0".."p<count-1>", each a text of 40 bytes.
class WideEvent final : public BaseAnalyticsEventWithParam
{
public:
    explicit WideEvent(int count) : BaseAnalyticsEventWithParam("wide", 0)
    {
        SetParameterKey("params");
        for (int i = 0; i < count; ++i)
        {
            const std::string key = "p" + std::to_string(i);
            Parameters().AddString(key.c_str(), std::string(40, static_cast<char>('a' + i % 26)));
        }
        SetTimeStamps(8, 9);
    }
};

// Serializes through a writer that lives for this call alone, which gives the reference text.
std::string Fresh(BaseAnalyticsEvent& event, uint32_t version, const char* prefix)
{
    core::string json;
    SerializeAnalyticsEvent(event, json, version, prefix);
    return std::string(json.c_str(), json.size());
}

TEST(AnalyticsEventWriter, AReusedWriterWritesEveryEventAsAFreshOne)
{
    // Each row follows a larger or differently shaped one, so that anything left of the
    // event before (text, nesting, pool contents) would show.
    const struct
    {
        int parameters; // -1: a plain event
        uint32_t version;
        const char* prefix;
        const char* type;
    } rows[] = {
        {400, 1, "analytics", "analytics.wide.v1"},
        {-1, 1, "analytics", "analytics.appRunning.v1"},
        {3, 0, nullptr, "wide"},
        {-1, 2, nullptr, "appRunning.v2"},
        {0, 7, "game", "game.wide.v7"},
    };
    AnalyticsEventWriter writer;
    // Non-empty at the start, so that a Write that appended instead of replacing would fail on the
    // first row.
    std::string type = "left over";
    std::string json = "left over";
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        if (row.parameters < 0)
        {
            BaseAnalyticsEvent plain("appRunning", 0);
            // The time stamp needs more than 32 bits, so a narrowed value would show in the plain
            // text only if both paths kept it whole; the comparison covers equality of the two.
            plain.SetTimeStamps(1767225600000ull, 5);
            writer.Write(plain, row.version, row.prefix != nullptr ? std::optional<std::string_view>(row.prefix) : std::nullopt, type, json);
            BaseAnalyticsEvent same("appRunning", 0);
            same.SetTimeStamps(1767225600000ull, 5);
            EXPECT_EQ(json, Fresh(same, row.version, row.prefix));
        }
        else
        {
            WideEvent wide(row.parameters);
            writer.Write(wide, row.version, row.prefix != nullptr ? std::optional<std::string_view>(row.prefix) : std::nullopt, type, json);
            WideEvent same(row.parameters);
            EXPECT_EQ(json, Fresh(same, row.version, row.prefix));
        }
        EXPECT_EQ(type, row.type);
    }
    // With no parameters the "params" key is left out altogether, and the time stamps are all that
    // "msg" holds.
    EXPECT_EQ(json, R"({"type":"game.wide.v7","msg":{"ts":8,"t_since_start":9}})");
}

TEST(AnalyticsEventWriter, AnEventThatOutgrewThePoolFitsFromThenOn)
{
    AnalyticsEventWriter writer;
    std::string type;
    std::string json;
    // 300 texts of 40 bytes are 12000 bytes, more than the 8192 the pool starts with.
    WideEvent first(300);
    writer.Write(first, 1, "analytics", type, json);
    EXPECT_GT(writer.GetPoolBytes(), AnalyticsEventWriter::kInitialPoolBytes);
    const size_t grown = writer.GetPoolBytes();

    WideEvent second(300);
    // Opened after the second event is built, as building it allocates too; `type` and `json`
    // still have their capacity from the first write.
    AllocationCountScope allocations;
    writer.Write(second, 1, "analytics", type, json);
    EXPECT_EQ(CountAllAllocations(allocations), 0u);
    EXPECT_EQ(writer.GetPoolBytes(), grown);
    // The time stamps follow the parameters, so this ending shows that the text was written to its
    // end.
    EXPECT_TRUE(json.ends_with(R"("ts":8,"t_since_start":9}})"));
}
} // namespace
