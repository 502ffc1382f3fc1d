#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// What the plug-in's functions of each version received.
struct Seen
{
    std::vector<unsigned char> record;
    void* userData = nullptr;
    intptr_t further = 0;
};
Seen s_Seen;

template<size_t Size>
int32_t NoteFirst(XRSubsystem*, void* userData, const void* arguments, intptr_t further)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(arguments);
    s_Seen.record.assign(bytes, bytes + Size);
    s_Seen.userData = userData;
    s_Seen.further = further;
    return int32_t(Size);
}
int32_t NoteSecond(XRSubsystem*, void* userData, intptr_t argument)
{
    s_Seen.userData = userData;
    s_Seen.further = argument;
    return 9;
}

XRExampleArguments Arguments()
{
    XRExampleArguments arguments;
    std::memset(&arguments, 0xEE, sizeof(arguments));
    arguments.flag = true;
    arguments.value = 0x01020304;
    arguments.wide = 0x1112131415161718;
    return arguments;
}
} // namespace

TEST(XRExampleSubsystem, NullProviderFunctionsKeepTheDefaultsAndOnlyTheUserDataIsTaken)
{
    XRExampleSubsystem subsystem;
    int userData = 0;
    const XRExampleProvider provider = {&userData, nullptr, nullptr};
    EXPECT_EQ(XRExampleSubsystem::RegisterExampleProvider(&subsystem, &provider), 0);
    EXPECT_EQ(subsystem.GetProvider().userData, &userData);
    EXPECT_EQ(subsystem.CallFirst(Arguments(), 1), 0);
    EXPECT_EQ(subsystem.CallSecond(1), 0);
    EXPECT_EQ(XRExampleSubsystem::RegisterExampleProvider(nullptr, &provider), 2);
}

TEST(XRExampleSubsystem, OlderProvidersSeeTheirOwnRecordLayoutAndUserData)
{
    int userData = 0;
    const XRExampleArguments arguments = Arguments();
    unsigned char v2Record[16] = {};
    std::memcpy(&v2Record[0], &arguments, 1);
    std::memcpy(&v2Record[4], reinterpret_cast<const unsigned char*>(&arguments) + 4, 12);
    unsigned char v1Record[8] = {};
    std::memcpy(&v1Record[0], &arguments, 1);
    std::memcpy(&v1Record[4], reinterpret_cast<const unsigned char*>(&arguments) + 4, 4);
    struct Case
    {
        int32_t (*registration)(XRSubsystem*, const XRExampleProvider*);
        XRExampleFirstFunction first;
        std::vector<unsigned char> record;
    } cases[] = {
        {&XRExampleSubsystem::RegisterExampleProviderV2, &NoteFirst<16>, std::vector<unsigned char>(v2Record, v2Record + 16)},
        {&XRExampleSubsystem::RegisterExampleProviderV1, &NoteFirst<8>, std::vector<unsigned char>(v1Record, v1Record + 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record.size());
        XRExampleSubsystem subsystem;
        const XRExampleProvider provider = {&userData, c.first, &NoteSecond};
        ASSERT_EQ(c.registration(&subsystem, &provider), 0);
        s_Seen = Seen();
        EXPECT_EQ(subsystem.CallFirst(arguments, 77), int32_t(c.record.size()));
        EXPECT_EQ(s_Seen.record, c.record) << "padding bytes are zero, the fields copied";
        EXPECT_EQ(s_Seen.userData, &userData);
        EXPECT_EQ(s_Seen.further, 77);
        EXPECT_EQ(subsystem.CallSecond(5), 9);
        EXPECT_EQ(s_Seen.further, 5);
    }
}

TEST(XRExampleSubsystem, AnOlderProviderWithoutFunctionsKeepsTheDefaults)
{
    XRExampleSubsystem subsystem;
    const XRExampleProvider provider = {nullptr, nullptr, nullptr};
    ASSERT_EQ(XRExampleSubsystem::RegisterExampleProviderV1(&subsystem, &provider), 0);
    EXPECT_EQ(subsystem.CallFirst(Arguments(), 0), 0);
    EXPECT_EQ(subsystem.CallSecond(0), 0);
    EXPECT_EQ(XRExampleSubsystem::RegisterExampleProviderV2(&subsystem, nullptr), 2);
}
