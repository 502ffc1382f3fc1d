// The package's log gate at each level, the message-type names at and past the table's
// end, the bit conversion the reader uses for floats, a callback's method name and the
// members the two markers mark.

#include "ScriptApi/Networking/LogFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"

namespace NetworkLogFilterTests
{
using namespace NuvroEngine::Networking;

// Adds nothing to the shared networking fixture; it gives these tests a suite name of their own.
class NetworkLogFilterTest : public NetworkingScriptTest
{
};

// Walks the threshold through each gate's edge and past both ends. At level 2, for example, the
// info test 2 < 3 holds while the debug test 2 < 2 fails, so info, warning and error are open.
TEST_F(NetworkLogFilterTest, EachLevelOpensTheGatesAboveIt)
{
    struct Case
    {
        int32_t level;
        bool developer, debug, info, warning, error;
    };
    // The rows for -1 and 1000 show that a level outside 0 to 5 is kept as given and still
    // compares sensibly: below 0 opens every gate, above 4 closes every gate.
    const Case cases[] = {
        {-1, true, true, true, true, true},      {0, true, true, true, true, true},       {1, false, true, true, true, true},
        {2, false, false, true, true, true},     {3, false, false, false, true, true},    {4, false, false, false, false, true},
        {5, false, false, false, false, false},  {1000, false, false, false, false, false},
    };
    // Has to come before the loop, which overwrites the level.
    EXPECT_EQ(2, LogFilter::currentLogLevel()) << "the initial level";
    for (const Case& c : cases)
    {
        LogFilter::set_currentLogLevel(c.level);
        EXPECT_EQ(c.level, LogFilter::currentLogLevel());
        EXPECT_EQ(c.developer, LogFilter::isDeveloperEnabled()) << c.level;
        EXPECT_EQ(c.debug, LogFilter::isDebugEnabled()) << c.level;
        EXPECT_EQ(c.info, LogFilter::isInfoEnabled()) << c.level;
        EXPECT_EQ(c.warning, LogFilter::isWarningEnabled()) << c.level;
        EXPECT_EQ(c.error, LogFilter::isErrorEnabled()) << c.level;
    }
}

// Covers both sides of the table's end: 47 is the last id with a text, while 48 and the largest
// 16-bit id give an empty string instead of reading past the table.
TEST_F(NetworkLogFilterTest, MessageTypeNamesEndAtFortySevenAndUnnamedOnesShowTheirNumber)
{
    EXPECT_EQ("Reconnect", NetworkMessageType::TextOf(47));
    EXPECT_EQ("Fragment", NetworkMessageType::TextOf(17));
    EXPECT_EQ("", NetworkMessageType::TextOf(48));
    EXPECT_EQ("", NetworkMessageType::TextOf(65535));
    EXPECT_NE(std::string::npos, NetworkMessageType::TextOf(20).find("20")) << "an unnamed id falls back to its number";
    for (uint16_t id = 0; id < 48; ++id)
        EXPECT_FALSE(NetworkMessageType::TextOf(id).empty()) << id;
    EXPECT_EQ("Ready", System::String::Utf8Of(NetworkMessageType::ToText(35)));
}

// 0x3F800000 is the IEEE pattern of 1.0f; a numeric conversion of the same integer would give
// 1065353216.0f instead.
TEST_F(NetworkLogFilterTest, FloatFromBitsReinterpretsWithoutConversion)
{
    EXPECT_EQ(1.0f, NetworkCompat::FloatFromBits(0x3F800000));
    const float quiet = NetworkCompat::FloatFromBits(0x7FC00000);
    EXPECT_TRUE(std::isnan(quiet));
    // A NaN never compares equal, even to itself, so the round trip is checked on the integer
    // bits.
    EXPECT_EQ(0x7FC00000u, NetworkCompat::BitsFromFloat(quiet)) << "the NaN's bits come back whole";
    EXPECT_EQ(0x80000001u, NetworkCompat::BitsFromFloat(NetworkCompat::FloatFromBits(0x80000001))) << "a subnormal is kept";
    EXPECT_EQ("-3", System::String::Utf8Of(NetworkCompat::ErrorCodeText(-3)));
}

// Empty handlers with different names, so that a combined callback has two distinct methods it
// could report.
void Handled(Ref<NetworkMessage>) {}
void AlsoHandled(Ref<NetworkMessage>) {}

TEST_F(NetworkLogFilterTest, MethodNameNamesTheCallbacksMethodAndNullRaises)
{
    EXPECT_EQ("Handled", System::String::Utf8Of(NetworkCompat::MethodName(NetworkMessageCallback::Of(&Handled, "Handled"))));
    Ref<NetworkMessageCallback> combined =
        NetworkMessageCallback::Combine(NetworkMessageCallback::Of(&AlsoHandled, "AlsoHandled"), NetworkMessageCallback::Of(&Handled, "Handled"));
    // Ties the helper to the callback's own answer for a combined callback, without fixing which
    // of the two names that is.
    EXPECT_EQ(System::String::Utf8Of(NetworkCompat::MethodName(combined)), combined->MethodName());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { NetworkCompat::MethodName(nullptr); }));
}

// Looks up each marked method through the runtime's class data, so a marker missing from the
// registration fails here.
TEST_F(NetworkLogFilterTest, TheMarkersMarkThePlayerLoopCallsAndTheDiagnosticName)
{
    struct Case
    {
        ScriptRuntime::Class* klass;
        const char* method;
        ScriptRuntime::Class* marker;
    };
    ScriptRuntime::Class* playerLoop = ScriptRuntime::ClassOf<NetworkPlayerLoopAttribute>();
    ScriptRuntime::Class* diagnostic = ScriptRuntime::ClassOf<NetworkDiagnosticAttribute>();
    // Asserted rather than expected, since both classes are dereferenced further down.
    ASSERT_NE(nullptr, playerLoop);
    ASSERT_NE(nullptr, diagnostic);
    const Case cases[] = {
        {ScriptRuntime::ClassOf<NetworkClient>(), "UpdateClients", playerLoop},
        {ScriptRuntime::ClassOf<NetworkServer>(), "Update", playerLoop},
        {ScriptRuntime::ClassOf<NetworkCompat>(), "MethodName", diagnostic},
    };
    for (const Case& c : cases)
    {
        const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(c.klass, c.method, -1);
        ASSERT_NE(nullptr, method) << c.method;
        // Compares the whole attribute list, so a second attribute on the method fails as well as
        // a missing one.
        EXPECT_EQ((std::vector<ScriptRuntime::Class*>{c.marker}), method->attributes) << c.method;
    }
    // Fieldless: an instance is just its header.
    EXPECT_EQ(sizeof(ScriptRuntime::Object), playerLoop->instanceSize);
    EXPECT_EQ(sizeof(ScriptRuntime::Object), diagnostic->instanceSize);
}
} // namespace NetworkLogFilterTests
