/*
 * Exercises the mapping between shader property names and ids: script text conversion, built-in
 * table ids, reverse lookup, concurrent interning and lookup by CRC. The name registry is global
 * and hands out dynamic ids in order of first use, so the fixture empties it after each test.
 * Several expectations are exact ids and therefore depend on the order in which names are interned
 * within their test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class FastPropertyNameTest : public ::testing::Test
{
protected:
    // Without this, names left by one test would shift the dynamic ids of the next. After it, the
    // empty name takes id 0 again and the first new name gets 1.
    void TearDown() override { FastPropertyName::CleanupRegistry(); }
};
}

TEST_F(FastPropertyNameTest, ScriptStringsInternTheirUtf8Text)
{
    const uint16_t color[] = {'_', 'C', 'o', 'l', 'o', 'r'};
    const uint16_t accented[] = {'_', 0x00E9, 't', 0xD83D, 0xDE00}; // "_ét😀"

    int32_t colorId = PropertyToIDFromScriptString(color, 6);
    EXPECT_EQ(colorId, GetPropertyNameID("_Color"));
    EXPECT_EQ(PropertyToIDFromScriptString(color, 6), colorId);
    // The surrogate pair must become one four-byte sequence: the five units turn into 1 + 2 + 1 +
    // 4 = 8 bytes.
    EXPECT_STREQ(FastPropertyName::GetName(PropertyToIDFromScriptString(accented, 5)), "_\xC3\xA9t\xF0\x9F\x98\x80");
    EXPECT_EQ(PropertyToIDFromScriptString(nullptr, 0), FastPropertyName::kNone);
    // A non-null string of length 0 is a real name, the empty one with id 0, unlike the null
    // string above, which gives -1.
    EXPECT_EQ(PropertyToIDFromScriptString(color, 0), GetPropertyNameID(""));
}

TEST_F(FastPropertyNameTest, BuiltinNamesAliasesAndArraysGetTheirTableIds)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    // Expected ids are the table's top bits plus the index in that table. nuvro_World2Shadow and
    // nuvro_WorldToShadow are aliases of index 6, and the name ending in 2 lands two further on,
    // at 8.
    const Case cases[] = {
        {"nuvro_LightColor0", 0x40000000u},
        {"_Time", 0x40000000u + 75},
        {"nuvro_HalfStereoSeparation", 0x40000000u + 120},
        {"glstate_light2_position", 0x40000000u + 10},
        {"glstate_light3_attenuation", 0x40000000u + 27},
        {"nuvro_CameraWorldClipPlanes", 0x40000000u + 90},
        {"glstate_matrix_projection", 0x80000000u},
        {"_World2Shadow2", 0x80000000u + 8},
        {"nuvro_World2Shadow", 0x80000000u + 6},
        {"nuvro_WorldToShadow", 0x80000000u + 6},
        {"_LightMatrix0", 0x80000000u + 15},
        {"nuvro_MatrixPreviousMI", 0x80000000u + 20},
        {"white", 0xC0000000u},
        {"grey", 0xC0000000u + 4},
        {"nuvro_ProbeVolumeSH", 0xC0000000u + 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Matrix and texture ids have the top bit set and are negative as int32_t, hence the
        // comparison as unsigned.
        EXPECT_EQ(uint32_t(GetPropertyNameID(c.name)), c.id);
        // A second lookup is served by the name map and must agree.
        EXPECT_EQ(uint32_t(GetPropertyNameID(c.name)), c.id);
    }
    // Built-in names take nothing from the dynamic counter; the device's object matrices
    // are not property names and get dynamic ids.
    EXPECT_EQ(GetPropertyNameID("_MyColor"), 1);
    EXPECT_EQ(GetPropertyNameID("nuvro_ObjectToWorld"), 2);
    // Matching is case-sensitive: _time is not the built-in _Time, so it takes the next dynamic
    // id.
    EXPECT_EQ(GetPropertyNameID("_time"), 3);
}

TEST_F(FastPropertyNameTest, NamesOfIds)
{
    int32_t color = GetPropertyNameID("_Color");
    struct Case
    {
        uint32_t id;
        const char* name;
    };
    // The first id has both top bits set, like a texture id, so GetName has to test for -1 before
    // it looks at the kind bits. Other cases sit just past a table's end, such as vector 121 after
    // the valid 120, or alias 8, which reads back under its main name.
    const Case cases[] = {
        {0xFFFFFFFFu, "<noninit>"},
        {0u, ""},
        {uint32_t(color), "_Color"},
        {uint32_t(color) + 1, "<noninit>"},
        {0x3FFFFFFFu, "<noninit>"},
        {0x40000000u + 75, "_Time"},
        {0x40000000u + 120, "nuvro_HalfStereoSeparation"},
        {0x40000000u + 121, "<noninit>"},
        {0x40000000u + 200, "<noninit>"},
        {0x80000000u + 8, "nuvro_WorldToShadow2"},
        {0x80000000u + 21, "<noninit>"},
        {0xC0000000u + 1, "black"},
        {0xC0000000u + 25, "<noninit>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FastPropertyName::GetName(int32_t(c.id)), c.name) << std::hex << c.id;

    // Starting from 7 shows that Init writes -1 rather than leaving the variable as it was.
    int32_t id = 7;
    FastPropertyName::Init(id, "<noninit>");
    EXPECT_EQ(id, FastPropertyName::kNone);
}

TEST_F(FastPropertyNameTest, ThreadsInterningOneNewNameShareOneId)
{
    constexpr int kThreads = 8;
    // Start gate: each thread counts itself in and spins until all eight have arrived, so that
    // their first lookups are likely to overlap.
    std::atomic<int> waiting{kThreads};
    std::vector<int32_t> ids(kThreads, FastPropertyName::kNone);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        // i is captured by value because the loop goes on changing it; each thread writes just its
        // own preallocated slot, so ids needs no lock.
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            ids[size_t(i)] = GetPropertyNameID("_SharedByThreads");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Threads that lose the race find the name already in the map, free their copy and return the
    // winner's id.
    for (int32_t id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_STREQ(FastPropertyName::GetName(ids[0]), "_SharedByThreads");
    // The counter moved once: the next new name takes the very next id.
    EXPECT_EQ(GetPropertyNameID("_AfterThreads"), ids[0] + 1);
}

TEST_F(FastPropertyNameTest, CrcIsZlibsMaskedTo28BitsAndFindsTheLastNameInOrder)
{
    // Masking turns 0xCBF43926 into 0x0BF43926.
    EXPECT_EQ(ComputePropertyNameCRC("123456789"), 0xCBF43926u & 0x0FFFFFFFu);
    EXPECT_EQ(ComputePropertyNameCRC(""), 0u);

    // Computing a CRC does not intern the name, so there is nothing to find yet.
    EXPECT_EQ(FastPropertyName::FindByCRC(ComputePropertyNameCRC("_Unregistered")), FastPropertyName::kNone);
    int32_t time = GetPropertyNameID("_Time");
    EXPECT_EQ(FastPropertyName::FindByCRC(ComputePropertyNameCRC("_Time")), time);

    // These two names share their 28-bit CRC (0x09BA195); interned against name order so
    // that the last one inserted is not the last one in name order.
    int32_t later = GetPropertyNameID("_iagfolnh");
    int32_t earlier = GetPropertyNameID("_ayfyqowf");
    ASSERT_EQ(ComputePropertyNameCRC("_iagfolnh"), ComputePropertyNameCRC("_ayfyqowf"));
    ASSERT_NE(later, earlier);
    // _iagfolnh got the lower id but sorts after _ayfyqowf. The search walks the map in name order
    // and keeps overwriting its result, so the last match wins.
    EXPECT_EQ(FastPropertyName::FindByCRC(0x09BA195u), later);
    // Flag bits above the 28 are ignored.
    EXPECT_EQ(FastPropertyName::FindByCRC(0x09BA195u | 0xF0000000u), later);
}
