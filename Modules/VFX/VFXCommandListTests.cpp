#include "Modules/VFX/Public/VFXCommandList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<uint32_t> s_CommandRuns;

void RecordRun(VFXSystem*, const void* parameters)
{
    uint32_t value = 0xDEAD;
    if (parameters != nullptr)
        std::memcpy(&value, parameters, 4);
    s_CommandRuns.push_back(value);
}

void RecordByteRun(VFXSystem*, const void* parameters)
{
    s_CommandRuns.push_back(*static_cast<const uint8_t*>(parameters));
}

struct UpdateStep
{
    uint32_t index;
    bool withCamera;
};

TEST(VFXCommandListTest, StableOrderByKeyAcrossLayers)
{
    s_CommandRuns.clear();
    VFXCommandList list;
    list.Record<uint32_t>((1u << 16) | 0, &RecordRun, nullptr, 10);
    list.Record<uint32_t>(0xFFFF, &RecordRun, nullptr, 20);
    list.Record<uint32_t>(4, &RecordRun, nullptr, 30);
    list.Record<uint32_t>(4, &RecordRun, nullptr, 31);
    list.Record(4, &RecordRun, nullptr);
    list.Record<uint8_t>(3, &RecordByteRun, nullptr, 7);
    EXPECT_EQ(1u, list.GetHighestLayer());
    EXPECT_FALSE(list.IsSorted());
    list.Execute();
    // Equal keys in recording order; layer 1 step 0 after layer 0's last step.
    EXPECT_EQ((std::vector<uint32_t>{7, 30, 31, 0xDEAD, 20, 10}), s_CommandRuns);

    // Execution keeps the list; every run repeats it.
    list.Execute();
    EXPECT_EQ(12u, s_CommandRuns.size());
    list.Clear();
    EXPECT_EQ(0u, list.GetCommandCount());
    EXPECT_EQ(0u, list.GetPayloadSize());
    EXPECT_EQ(0u, list.GetHighestLayer());
    EXPECT_TRUE(list.IsSorted());
}

TEST(VFXCommandListTest, ParametersSurvivePayloadGrowth)
{
    VFXCommandList list;
    list.Record<uint32_t>(0, &RecordRun, nullptr, 1);
    EXPECT_EQ(VFXCommandList::kInitialCapacity, list.GetPayloadCapacity());
    // Each command takes 32 bytes here; the payload grows by 8192 bytes at a time, not by
    // doubling.
    for (uint32_t i = 1; i < 200; ++i)
        list.Record(i, &RecordRun, nullptr, UpdateStep{i, (i & 1) != 0});
    EXPECT_EQ(VFXCommandList::kInitialCapacity + 8192u, list.GetPayloadCapacity());
    for (uint32_t i = 200; i < 400; ++i)
        list.Record(i, &RecordRun, nullptr, UpdateStep{i, (i & 1) != 0});
    EXPECT_EQ(VFXCommandList::kInitialCapacity + 2 * 8192u, list.GetPayloadCapacity());
    UpdateStep step;
    std::memcpy(&step, list.GetParameters(399), sizeof(step));
    EXPECT_EQ(399u, step.index);
    EXPECT_TRUE(step.withCamera);
    uint32_t first;
    std::memcpy(&first, list.GetParameters(0), 4);
    EXPECT_EQ(1u, first);
}

TEST(VFXIndirectArgsTableTest, CapacityGrowsFromNothingByDoubling)
{
    VFXIndirectArgsTable table;
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(i, table.Allocate());
        capacities.push_back(table.GetCapacity());
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 4, 4, 8}), capacities);
    table.GetRecord(4) = {3, 1, 2, 3};
    table.Resize(32);
    EXPECT_EQ(3, table.GetRecord(4).kind); // records of the frame are kept
    table.ResetCount();
    for (uint32_t i = 0; i <= 32; ++i)
        table.Allocate();
    EXPECT_EQ(64u, table.GetCapacity());
    table.Release(true, true);
    EXPECT_EQ(0u, table.GetCapacity());
    EXPECT_EQ(0u, table.GetCount());
}
} // namespace
