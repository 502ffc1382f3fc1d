#include "Modules/NuvroAnalytics/UserCustomEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace
{
// Each parameter adds its name's length and its value's size; the member keeps its type.
TEST(UserCustomEvent, EachParameterAddsItsNameAndValueSize)
{
    const struct
    {
        const char* what;
        std::function<bool(UserCustomEvent&)> add;
        uint64_t size;
        const char* json;
    } cases[] = {
        {"int32 of a five-letter key", [](UserCustomEvent& e) { return e.AddInt32("level", 3); }, 9, "{\"level\":3}"},
        {"uint32", [](UserCustomEvent& e) { return e.AddUInt32("gold", 4000000000u); }, 8, "{\"gold\":4000000000}"},
        {"int64", [](UserCustomEvent& e) { return e.AddInt64("xp", -5000000000); }, 10, "{\"xp\":-5000000000}"},
        {"uint64", [](UserCustomEvent& e) { return e.AddUInt64("id", 18446744073709551615u); }, 10, "{\"id\":18446744073709551615}"},
        {"string of four and three", [](UserCustomEvent& e) { return e.AddString("hero", "ana"); }, 7, "{\"hero\":\"ana\"}"},
        {"empty string value", [](UserCustomEvent& e) { return e.AddString("h", ""); }, 1, "{\"h\":\"\"}"},
        {"bool of a three-letter key", [](UserCustomEvent& e) { return e.AddBool("won", true); }, 4, "{\"won\":true}"},
        {"double of a one-letter key", [](UserCustomEvent& e) { return e.AddDouble("t", 1.5); }, 9, "{\"t\":1.5}"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        UserCustomEvent event("battle_won");
        EXPECT_EQ(0u, event.GetParameterSize());
        EXPECT_TRUE(entry.add(event));
        EXPECT_EQ(entry.size, event.GetParameterSize());
        EXPECT_EQ(1u, event.GetParameterCount());
        EXPECT_EQ(std::string(entry.json), std::string(event.ParametersToJson().c_str()));
    }
}

// A taken name is refused whatever the new value's type, and the first value stays.
TEST(UserCustomEvent, ASecondParameterOfTheSameNameChangesNothing)
{
    UserCustomEvent event("battle_won");
    EXPECT_EQ("battle_won", std::string(event.GetName().c_str()));
    EXPECT_TRUE(event.AddInt32("level", 3));
    EXPECT_FALSE(event.AddInt32("level", 4));
    EXPECT_FALSE(event.AddString("level", "four"));
    EXPECT_FALSE(event.AddBool("level", false));
    EXPECT_EQ(9u, event.GetParameterSize());
    EXPECT_EQ(1u, event.GetParameterCount());
    EXPECT_TRUE(event.HasParameter("level"));
    EXPECT_FALSE(event.HasParameter("Level")) << "names are case-sensitive";
    EXPECT_FALSE(event.AddInt32(nullptr, 1));
    EXPECT_EQ("{\"level\":3}", std::string(event.ParametersToJson().c_str()));

    EXPECT_TRUE(event.AddString("hero", "ana"));
    EXPECT_EQ(16u, event.GetParameterSize());
    EXPECT_EQ("{\"level\":3,\"hero\":\"ana\"}", std::string(event.ParametersToJson().c_str())) << "in the order added";
}
} // namespace
