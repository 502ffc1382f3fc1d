/*
 * Tests how attribute layouts are built from descriptions and how copy lists are made and applied
 * between them. A fixture builds small layouts from element lists and cleans up the property name
 * registry after each test. The copy tests fill source words with recognisable numbers, run a copy
 * and check the words that should change as well as some that should not.
 */
#include "Modules/VFX/Public/VFXEventAttribute.h"

#include <gtest/gtest.h>

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class VFXEventAttributeTest : public ::testing::Test
{
protected:
    // Names registered by one test would otherwise carry over into the next.
    void TearDown() override { FastPropertyName::CleanupRegistry(); }

    // No initial data is set, so the words start as zero and a test writes just those it needs.
    static VFXEventAttributeData Layout(std::initializer_list<VFXLayoutElementDesc> elements, uint32_t stride, uint32_t capacity = 1)
    {
        VFXCPUBufferDesc desc;
        for (const VFXLayoutElementDesc& element : elements)
            desc.layout.push_back(element);
        desc.stride = stride;
        desc.capacity = capacity;
        VFXEventAttributeData data;
        data.InitializeFromBufferDesc(desc);
        return data;
    }
};

TEST_F(VFXEventAttributeTest, LayoutFromADescription)
{
    VFXCPUBufferDesc desc;
    desc.layout.push_back(MakeVFXLayoutElement("A", VFXValueType::kVector3f, 0));
    desc.layout.push_back(MakeVFXLayoutElement("B", VFXValueType::kFloat, 3));
    desc.layout.push_back(MakeVFXLayoutElement("A", VFXValueType::kFloat, 2)); // the first A stays
    desc.stride = 4;
    desc.capacity = 2;
    desc.initialData.push_back(7); // short initial data is zero-padded
    VFXEventAttributeData data;
    data.InitializeFromBufferDesc(desc);
    // Stride 4 times capacity 2 gives 8 words, of which the initial data covers the first.
    ASSERT_EQ(8u, data.GetWords().size());
    EXPECT_EQ(7u, data.GetWords()[0]);
    EXPECT_EQ(0u, data.GetWords()[7]);
    uint32_t packed = 0;
    ASSERT_TRUE(data.FindName(GetPropertyNameID("A"), packed));
    EXPECT_EQ(0x03000000u, packed);
    ASSERT_TRUE(data.FindName(GetPropertyNameID("B"), packed));
    EXPECT_EQ(0x01000003u, packed);
    // Capacity 2 allows elements 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(nullptr, data.GetElement(2));

    VFXCPUBufferDesc huge;
    huge.layout.push_back(MakeVFXLayoutElement("A", VFXValueType::kFloat, 0));
    // 65536 times 65536 is 2^32, which is 0 in 32 bits, so this also checks that the size is
    // computed in 64 bits.
    huge.stride = 0x10000;
    huge.capacity = 0x10000;
    LogCapture log;
    VFXEventAttributeData empty;
    empty.InitializeFromBufferDesc(huge);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0u, empty.GetStride());
    EXPECT_EQ(0u, empty.GetCapacity());
    EXPECT_TRUE(empty.GetWords().empty());
    EXPECT_TRUE(empty.GetNameIndex().empty());
}

TEST_F(VFXEventAttributeTest, EventCopyListsMergeContiguousRuns)
{
    struct Case
    {
        uint32_t sourceB;
        uint32_t destinationA;
        uint32_t destinationB;
        std::vector<std::vector<uint32_t>> ranges; // words, source, destination
    };
    // In the first case a and b touch in the source (0, 1) and in the destination (4, 5), so 1 + 3
    // words merge into one range. In the second the source has a gap at word 1, so b stays a range
    // of its own although the destination is contiguous.
    const Case cases[] = {
        {1, 4, 5, {{4, 0, 4}}},
        {2, 0, 1, {{1, 0, 0}, {3, 2, 1}}},
    };
    for (const Case& c : cases)
    {
        VFXEventAttributeData source = Layout({MakeVFXLayoutElement("a", VFXValueType::kFloat, 0), MakeVFXLayoutElement("b", VFXValueType::kVector3f, c.sourceB)}, 8);
        VFXEventAttributeData destination = Layout({MakeVFXLayoutElement("a", VFXValueType::kFloat, c.destinationA),
                                                    MakeVFXLayoutElement("b", VFXValueType::kVector3f, c.destinationB),
                                                    MakeVFXLayoutElement("only", VFXValueType::kFloat, 9)},
                                                   12);
        VFXEventCopyList list;
        VFXEventAttributeData::BuildEventCopyList(source, destination, list);
        ASSERT_EQ(c.ranges.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(c.ranges[i], (std::vector<uint32_t>{list[i].words, list[i].source, list[i].destination}));

        // Source word i holds 100 + i, so a destination value tells which word it came from.
        for (uint32_t i = 0; i < 8; ++i)
            source.GetWords()[i] = 100 + i;
        destination.GetWords()[9] = 55;
        VFXEventAttributeData::ApplyEventCopyList(list, source, 0, destination, 0);
        EXPECT_EQ(100u, destination.GetWords()[c.destinationA]);
        // The last word of b: in the second case source word 4, holding 104, lands in destination
        // word 3.
        EXPECT_EQ(100u + c.sourceB + 2, destination.GetWords()[c.destinationB + 2]);
        EXPECT_EQ(55u, destination.GetWords()[9]); // a name the source lacks is untouched
    }
}

TEST_F(VFXEventAttributeTest, BufferCopyWritesStructureOfArrays)
{
    VFXEventAttributeData source = Layout({MakeVFXLayoutElement("position", VFXValueType::kVector3f, 1)}, 4);
    source.GetWords()[1] = 11;
    source.GetWords()[2] = 12;
    source.GetWords()[3] = 13;
    VFXBufferDesc destination;
    destination.capacity = 100;
    // Element 1, bucket 2, structure 3: item 5 starts at 2 * 100 + 5 * 3 + 1 = 216.
    destination.layout.push_back(MakeVFXLayoutElement("position", VFXValueType::kVector3f, 1, 2, 3));
    // The source has no such name, so it adds no record and the list holds one.
    destination.layout.push_back(MakeVFXLayoutElement("unknown", VFXValueType::kFloat, 0));
    VFXBufferCopyList list;
    VFXEventAttributeData::BuildBufferCopyList(source, destination, list);
    ASSERT_EQ(1u, list.records.size());

    std::vector<uint32_t> image(300, 0);
    VFXEventAttributeData::ApplyBufferCopyList(list, source, 0, image.data(), image.size(), 5);
    EXPECT_EQ(11u, image[216]);
    EXPECT_EQ(12u, image[217]);
    EXPECT_EQ(13u, image[218]);
    // Items whose words fall past the image are skipped.
    const std::vector<uint32_t> before = image;
    // Item 6 would fill words 219 to 221 of an image cut to 218, and item 33 words 300 to 302 of
    // one that has 300.
    VFXEventAttributeData::ApplyBufferCopyList(list, source, 0, image.data(), 218, 6);
    VFXEventAttributeData::ApplyBufferCopyList(list, source, 0, image.data(), image.size(), 33);
    EXPECT_EQ(before, image);
}

TEST_F(VFXEventAttributeTest, AttributesOwnTheirDataUntilDestroyed)
{
    VFXEventAttribute* attribute = VFXEventAttribute::Create(kMemVFX);
    ASSERT_NE(nullptr, attribute->GetData());
    // The data exists from creation on, with stride 0 until an asset sets its layout.
    EXPECT_EQ(0u, attribute->GetData()->GetStride());
    VFXEventAttribute::Destroy(attribute, kMemVFX);
}
} // namespace
