// Object and asset ids, and the check of a server's script list against the local one.

#include "ScriptApi/Networking/NetworkIds.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"

namespace NetworkIdsTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkIdsTest : public NetworkingScriptTest
{
protected:
    // Builds the list as a server would send it, in the order given. Empty braces give an array of
    // length 0, not a null one.
    static Ref<NetworkScriptEntries> Entries(std::initializer_list<std::pair<const char*, uint8_t>> entries)
    {
        Ref<NetworkScriptEntries> array = ScriptRuntime::NewArray<NetworkScriptEntry>(int32_t(entries.size()));
        int32_t i = 0;
        for (const auto& [name, channel] : entries)
        {
            (*array.Get())[i].m_Name = System::String::New(name);
            (*array.Get())[i].m_Channel = channel;
            ++i;
        }
        return array;
    }
};

TEST_F(NetworkIdsTest, ObjectIdsAreEmptyOnlyAtZeroAndEqualOnlyToObjectIds)
{
    EXPECT_TRUE(NetworkObjectId::Zero().IsEmpty());
    EXPECT_FALSE(NetworkObjectId::Invalid().IsEmpty());
    EXPECT_EQ(0xFFFFFFFFu, NetworkObjectId::Invalid().Value());
    EXPECT_EQ("7", System::String::Utf8Of(NetworkObjectId::Of(7).ToString()));
    EXPECT_EQ(7, NetworkObjectId::Of(7).GetHashCode());

    const NetworkObjectId five = NetworkObjectId::Of(5);
    // The integer has the same number and size as the id, so only the class check can tell the two
    // apart.
    const int32_t plainFive = 5;
    Ref<ScriptRuntime::Object> boxedInteger(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &plainFive));
    EXPECT_FALSE(five.Equals(boxedInteger));
    Ref<ScriptRuntime::Object> boxedId(ScriptRuntime::Box(ScriptRuntime::ClassOf<NetworkObjectId>(), &five));
    EXPECT_TRUE(five.Equals(boxedId));
    EXPECT_FALSE(NetworkObjectId::Of(6).Equals(boxedId));
    EXPECT_FALSE(five.Equals(Ref<ScriptRuntime::Object>()));
}

TEST_F(NetworkIdsTest, AnAssetIdIsValidWithAnyByteSet)
{
    NetworkAssetId id = {};
    EXPECT_FALSE(id.IsValid());
    // The last byte is the hardest case for the validity scan, and it also pins the byte order of
    // the text, where it must come out as the final "01".
    id.m_Bytes[15] = 1;
    EXPECT_TRUE(id.IsValid());
    EXPECT_EQ("00000000000000000000000000000001", System::String::Utf8Of(id.ToString()));
    NetworkAssetId other = id;
    EXPECT_TRUE(other == id);
    other.m_Bytes[0] = 0xA0;
    EXPECT_FALSE(other == id);
}

TEST_F(NetworkIdsTest, ValidateComparesCountsNamesAndChannels)
{
    EXPECT_TRUE(NetworkScriptRegistry::Validate(Entries({}), 2)) << "both empty";

    // The local table is still empty, so one received entry fails on the count alone, before its
    // name or channel is looked at.
    EXPECT_FALSE(NetworkScriptRegistry::Validate(Entries({{"a", 0}}), 2));
    // Captured lines start with their log type: 2 for the warning, 0 for errors and 3 for the
    // plain lines of the dump.
    EXPECT_EQ(1, CountLog("2: ")) << "one warning: " << LogText();
    EXPECT_TRUE(LogHas(3, "received script a")) << "then the dump";

    // This entry stays for the rest of the test, and the cases below all compare against "a" on
    // channel 1.
    NetworkScriptRegistry::Scripts()->Set(System::String::New("a"), 1);
    m_Log.clear();
    // Both sides agree on channel 1, but a connection with one channel has only channel 0, so the
    // range check is what fails.
    EXPECT_FALSE(NetworkScriptRegistry::Validate(Entries({{"a", 1}}), 1));
    EXPECT_EQ(1, CountLog("0: ")) << "the range error: " << LogText();
    EXPECT_TRUE(LogHas(3, "local script a"));

    m_Log.clear();
    // With four channels the range cannot be the cause, which leaves the difference between 1 here
    // and 0 from the server.
    EXPECT_FALSE(NetworkScriptRegistry::Validate(Entries({{"a", 0}}), 4));
    EXPECT_TRUE(LogHas(0, "channel 1")) << "the channels differ: " << LogText();

    EXPECT_TRUE(NetworkScriptRegistry::Validate(Entries({{"a", 1}}), 2));
    EXPECT_TRUE(NetworkScriptRegistry::Validate(Entries({{"b", 1}}), 2)) << "a name the table does not hold is accepted";
    // None of the Validate calls above has switched the flag on. It changes only through
    // set_enabled.
    EXPECT_FALSE(NetworkScriptRegistry::enabled());
    NetworkScriptRegistry::set_enabled(true);
    EXPECT_TRUE(NetworkScriptRegistry::enabled());
}
} // namespace NetworkIdsTests
