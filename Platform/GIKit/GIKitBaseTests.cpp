/*
 * Checks the kit's allocator routing, message channel and half conversion through their public
 * functions. The allocator and the handler are process-wide, so the tests that install one put
 * null back before they end.
 */
#include "Platform/GIKit/GIKitBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Records the tags of what passes through and keeps count like the engine's allocator will.
class TagRecordingAllocator : public Geo::IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override
    {
        m_Tags.push_back(std::string("+") + tag);
        m_Alignments.push_back(alignment);
        return m_Inner.Allocate(size, alignment, tag);
    }
    void Free(void* memory, const char* tag) override
    {
        m_Tags.push_back(std::string("-") + tag);
        m_Inner.Free(memory, tag);
    }
    // Does the real allocation, so its live count shows whether blocks came back.
    Geo::AnsiAllocator m_Inner;
    std::vector<std::string> m_Tags;
    std::vector<size_t> m_Alignments;
};

// Wider than the usual heap alignment, so an alignment lost on the way would show.
struct alignas(64) WideRecord
{
    int value;
    explicit WideRecord(int v) : value(v) {}
};

// The handler is a plain function pointer and cannot capture anything, so what it records goes to
// a static list that the test clears first.
std::vector<std::pair<Geo::GeoErrorSeverity, std::string>> s_KitMessages;
void RecordKitMessage(Geo::GeoErrorSeverity severity, const char* message)
{
    s_KitMessages.emplace_back(severity, message);
}
}

TEST(GIKitBase, AllocationsGoThroughTheInstalledAllocatorWithTagAndAlignment)
{
    TagRecordingAllocator allocator;
    Geo::SetMemoryAllocator(&allocator);
    WideRecord* record = Geo::GeoNew<WideRecord>("AtlasedSystem", 7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 64, 0u);
    EXPECT_EQ(allocator.m_Inner.GetLiveAllocations(), 1u);
    Geo::GeoDelete(record, "AtlasedSystem");
    // Deleting null must not reach the allocator: the tag "none" is absent from the list expected
    // below.
    Geo::GeoDelete<WideRecord>(nullptr, "none");
    Geo::SetMemoryAllocator(nullptr);

    EXPECT_EQ(allocator.m_Tags, (std::vector<std::string>{"+AtlasedSystem", "-AtlasedSystem"}));
    EXPECT_EQ(allocator.m_Alignments, (std::vector<size_t>{64}));
    EXPECT_EQ(allocator.m_Inner.GetLiveAllocations(), 0u);
    // With none installed, repeated calls give the same built-in allocator.
    EXPECT_EQ(&Geo::GetMemoryAllocator(), &Geo::GetMemoryAllocator());
    EXPECT_NE(&Geo::GetMemoryAllocator(), &allocator);
}

TEST(GIKitBase, ErrorChannelFormatsMessagesAndIsSilentWithoutHandler)
{
    s_KitMessages.clear();
    Geo::GeoPrintf(Geo::eSeverityError, "dropped %d", 1);
    Geo::SetErrorHandler(&RecordKitMessage);
    Geo::GeoPrintf(Geo::eSeverityError, "%s failed : invalid data format", "ReadInputWorkspace");
    // Long enough to show that messages are not cut to a small fixed buffer.
    Geo::GeoPrintf(Geo::eSeverityWarning, "%s", std::string(3000, 'x').c_str());
    Geo::SetErrorHandler(nullptr);
    Geo::GeoPrintf(Geo::eSeverityError, "dropped %d", 2);

    // Two of the four messages arrive; those sent before the handler was set and after it was
    // removed are lost.
    ASSERT_EQ(s_KitMessages.size(), 2u);
    EXPECT_EQ(s_KitMessages[0].first, Geo::eSeverityError);
    EXPECT_EQ(s_KitMessages[0].second, "ReadInputWorkspace failed : invalid data format");
    EXPECT_EQ(s_KitMessages[1].first, Geo::eSeverityWarning);
    EXPECT_EQ(s_KitMessages[1].second.size(), 3000u);
}

TEST(GIKitBase, HalfConversionRoundTripsRepresentableValues)
{
    // Each value fits a half exactly, so equality is fair; 65504 is the largest finite one.
    for (float value : {0.0f, 1.0f, -2.5f, 0.25f, 65504.0f})
        EXPECT_EQ(Geo::GeoHalfToFloat(Geo::GeoFloatToHalf(value)), value);
    // The exponent of 1.0 is stored as the bias 15, and 15 << 10 is 0x3C00.
    EXPECT_EQ(Geo::GeoFloatToHalf(1.0f), 0x3C00);
}
