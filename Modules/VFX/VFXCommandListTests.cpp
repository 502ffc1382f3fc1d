#include "Modules/VFX/Public/VFXCommandList.h"

#include <gtest/gtest.h>

#include <set>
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

// The header is 20 bytes from an 8-byte boundary (callback, system, parameter offset word);
// the parameter block follows at its own alignment, with no padding of the header itself.
TEST(VFXCommandListTest, CommandsTakeTheirHeaderAndParametersAtTheirAlignment)
{
    struct Three
    {
        uint32_t words[3];
    };
    struct Case
    {
        std::vector<int> parameterSizes; // 0: none
        std::vector<uint32_t> entryOffsets;
        std::vector<uint32_t> parameterOffsets;
        size_t payloadSize;
    };
    const Case cases[] = {
        {{0}, {0}, {0}, 20},
        {{4}, {0}, {20}, 24},
        {{1}, {0}, {20}, 21},
        {{8}, {0}, {24}, 32},
        {{0, 0}, {0, 20}, {0, 0}, 44},
        {{1, 4}, {0, 21}, {20, 44}, 48},
        {{12, 8}, {0, 32}, {20, 56}, 64},
    };
    for (const Case& c : cases)
    {
        VFXCommandList list;
        for (size_t i = 0; i < c.parameterSizes.size(); ++i)
        {
            const uint8_t mark = uint8_t(0xA0 + i);
            switch (c.parameterSizes[i])
            {
                case 0: list.Record(0, &RecordRun, nullptr); break;
                case 1: list.Record<uint8_t>(0, &RecordRun, nullptr, mark); break;
                case 4: list.Record<uint32_t>(0, &RecordRun, nullptr, mark); break;
                case 8: list.Record<uint64_t>(0, &RecordRun, nullptr, mark); break;
                default: list.Record(0, &RecordRun, nullptr, Three{{mark, 0, 0}}); break;
            }
        }
        ASSERT_EQ(c.entryOffsets.size(), list.GetCommandCount());
        EXPECT_EQ(c.payloadSize, list.GetPayloadSize()) << c.parameterSizes.size() << " commands, first " << c.parameterSizes[0];
        // The payload starts on a 64-byte boundary: every parameter block, less its offset,
        // gives that same start.
        std::set<uintptr_t> payloadStarts;
        for (size_t i = 0; i < c.entryOffsets.size(); ++i)
        {
            EXPECT_EQ(c.entryOffsets[i], list.GetEntry(i).offset);
            const uint8_t* parameters = static_cast<const uint8_t*>(list.GetParameters(i));
            if (c.parameterOffsets[i] == 0)
            {
                EXPECT_EQ(nullptr, parameters);
                continue;
            }
            ASSERT_NE(nullptr, parameters);
            EXPECT_EQ(0xA0 + i, parameters[0]);
            payloadStarts.insert(reinterpret_cast<uintptr_t>(parameters) - c.parameterOffsets[i]);
        }
        for (uintptr_t start : payloadStarts)
            EXPECT_EQ(0u, start % 64);
        EXPECT_GE(1u, payloadStarts.size());
    }
}

// A parameter block larger than the growth step grows the payload by its own size, and
// what was recorded before stays.
TEST(VFXCommandListTest, ALargeParameterBlockGrowsThePayloadByItsSize)
{
    struct Block
    {
        uint8_t bytes[10000];
    };
    static Block block;
    for (size_t i = 0; i < sizeof(block.bytes); ++i)
        block.bytes[i] = uint8_t(i * 7);
    VFXCommandList list;
    list.Record<uint32_t>(0, &RecordRun, nullptr, 77);
    list.Record(1, &RecordRun, nullptr, block);
    // Header at 24, block at 44 to 10044: one step of 10044 - 256 bytes from 256.
    EXPECT_EQ(10044u, list.GetPayloadSize());
    EXPECT_EQ(10044u, list.GetPayloadCapacity());
    uint32_t first;
    std::memcpy(&first, list.GetParameters(0), 4);
    EXPECT_EQ(77u, first);
    EXPECT_EQ(0, std::memcmp(block.bytes, list.GetParameters(1), sizeof(block.bytes)));
    EXPECT_EQ(0u, (reinterpret_cast<uintptr_t>(list.GetParameters(1)) - 44) % 64); // the grown payload keeps its alignment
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
