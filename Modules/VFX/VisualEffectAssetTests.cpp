/*
 * Checks how a compiled asset survives a write and read, and how tasks cache their processors. The
 * storage tests write a hand-built asset to bytes and read them into a fresh one, so what they
 * find there came through the stored form or was derived on the read. The processor tests run
 * tables of steps in which each row starts from the state the row before left, so rows cannot be
 * reordered or dropped freely. One last test pins the byte layout of property sheet entries.
 */
#include "Modules/VFX/Public/VisualEffectAsset.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Modules/VFX/Public/VFXSystem.h"
#include "Modules/VFX/Public/VFXValues.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Builds on the shared VFX object fixture and adds one asset that has something in nearly every
// stored list, so that a field lost or shifted in the transfer shows up in a later one.
class VisualEffectAssetTest : public VFXObjectTest
{
protected:
    // An asset with two curve bakes and a gradient bake, one CPU buffer, one GPU buffer,
    // one event, one system and renderer settings.
    VisualEffectAsset* MakeCompiledAsset(uint32_t version)
    {
        // CountBakes is not called on this asset. Its bake counts are therefore never set by hand,
        // and correct counts after a read prove that the read derived them.
        VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
        asset->SetName("Sparks");
        VisualEffectInfo& infos = asset->GetInfos();
        infos.m_RuntimeVersion = version;
        infos.m_UpdateMode = 1;
        infos.m_CullingFlags = 1;
        infos.m_RendererSettings.shadowCastingMode = 2;
        infos.m_RendererSettings.receiveShadows = true;
        dynamic_array<VFXExpression>& expressions = infos.m_Expressions.m_Expressions;
        // Op 1 is no bake, which lets the counts of two curves and one gradient be told apart from
        // the list size of four.
        expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kFloat));
        expressions.push_back(MakeVFXExpression(44, 1));
        expressions.push_back(MakeVFXExpression(44, 5));
        expressions.push_back(MakeVFXExpression(45, 9));
        infos.m_PropertySheet.m_Float.push_back({4.0f, 0});
        infos.m_PropertySheet.m_Bool.push_back({true, 0});
        infos.m_ExposedExpressions.push_back(MakeVFXMapping("Rate", 0));
        VFXCPUBufferDesc& cpu = infos.m_CPUBuffers.emplace_back();
        // A takes words 0 to 2 and B word 3, which makes the stride of 4 set below.
        cpu.layout.push_back(MakeVFXLayoutElement("A", VFXValueType::kVector3f, 0));
        cpu.layout.push_back(MakeVFXLayoutElement("B", VFXValueType::kFloat, 3));
        cpu.capacity = 1;
        cpu.stride = 4;
        VFXGPUBufferDesc& gpu = infos.m_Buffers.emplace_back();
        gpu.type = 1;
        gpu.size = 64;
        gpu.stride = 4;
        VFXEventDesc& event = infos.m_Events.emplace_back();
        event.name = GetPropertyNameID("OnPlay");
        event.playSystems.push_back(0);
        VFXSystemDesc& system = asset->GetSystems().emplace_back();
        system.capacity = 100;
        VFXTaskDesc& task = system.tasks.emplace_back();
        task.type = kVFXSpawnerConstantRate;
        task.values.push_back(MakeVFXMapping("Rate", 0));
        return asset;
    }
};

TEST_F(VisualEffectAssetTest, DefaultsOfANewAsset)
{
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    EXPECT_EQ(3, asset->GetInfos().m_CullingFlags);
    EXPECT_EQ(0, asset->GetInfos().m_UpdateMode);
    EXPECT_EQ(0u, asset->GetInfos().m_RuntimeVersion);
}

// Version 5 is the current one here, so AfterRead keeps the data, logs nothing and builds the
// template from the first CPU buffer.
TEST_F(VisualEffectAssetTest, CurrentVersionKeepsItsDataAndBuildsTheTemplate)
{
    VisualEffectAsset* source = MakeCompiledAsset(5);
    const std::vector<unsigned char> bytes = WriteVFXObject(*source);
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    LogCapture log;
    ASSERT_TRUE(ReadVFXObject(*asset, bytes));
    EXPECT_TRUE(log.Records().empty());

    const VisualEffectInfo& infos = asset->GetInfos();
    EXPECT_STREQ("Sparks", asset->GetName());
    ASSERT_EQ(4u, infos.m_Expressions.m_Expressions.size());
    EXPECT_EQ(9, infos.m_Expressions.m_Expressions[3].valueIndex);
    EXPECT_EQ(2, infos.m_Expressions.curveBakeCount);
    EXPECT_EQ(1, infos.m_Expressions.gradientBakeCount);
    ASSERT_EQ(1u, infos.m_PropertySheet.m_Float.size());
    EXPECT_EQ(4.0f, infos.m_PropertySheet.m_Float[0].m_Value);
    ASSERT_EQ(1u, infos.m_ExposedExpressions.size());
    EXPECT_STREQ("Rate", FastPropertyName::GetName(infos.m_ExposedExpressions[0].nameId));
    EXPECT_EQ(64u, infos.m_Buffers[0].size);
    EXPECT_EQ(1u, infos.m_Events[0].playSystems.size());
    EXPECT_TRUE(infos.m_RendererSettings.receiveShadows);
    ASSERT_EQ(1u, asset->GetSystems().size());
    EXPECT_EQ(kVFXSpawnerConstantRate, asset->GetSystems()[0].tasks[0].type);

    const VFXEventAttributeData& layout = asset->GetEventAttributeTemplate();
    EXPECT_EQ(4u, layout.GetStride());
    EXPECT_EQ(1u, layout.GetCapacity());
    // The packed value holds the word count in its top byte and the word offset at the bottom: A
    // has 3 words at offset 0, giving 0x03000000, and B has 1 word at offset 3, giving 0x01000003.
    uint32_t packed = 0;
    ASSERT_TRUE(layout.FindName(GetPropertyNameID("A"), packed));
    EXPECT_EQ(0x03000000u, packed);
    ASSERT_TRUE(layout.FindName(GetPropertyNameID("B"), packed));
    EXPECT_EQ(0x01000003u, packed);
}

TEST_F(VisualEffectAssetTest, OtherVersionsAreEmptiedKeepingTheirSettings)
{
    struct Case
    {
        uint32_t version;
        int warnings;
    };
    // The newer version 6 is refused just like the older 4, with one warning each. Version 0 is
    // emptied as well but stays silent.
    for (const Case& c : {Case{4, 1}, Case{6, 1}, Case{0, 0}})
    {
        const std::vector<unsigned char> bytes = WriteVFXObject(*MakeCompiledAsset(c.version));
        VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
        LogCapture log;
        ASSERT_TRUE(ReadVFXObject(*asset, bytes));
        EXPECT_EQ(c.warnings, log.Count("The VisualEffectAsset (Sparks) was compiled with an outdated version of the Skelvane. It needs to be rebuilt."))
            << c.version;
        // The total equals the count of the expected message, so emptying the asset logs nothing
        // else.
        EXPECT_EQ(size_t(c.warnings), log.Records().size());
        const VisualEffectInfo& infos = asset->GetInfos();
        EXPECT_TRUE(infos.m_Expressions.m_Expressions.empty());
        EXPECT_EQ(0, infos.m_Expressions.curveBakeCount);
        EXPECT_EQ(0, infos.m_Expressions.gradientBakeCount);
        EXPECT_TRUE(infos.m_PropertySheet.m_Float.empty());
        EXPECT_TRUE(infos.m_ExposedExpressions.empty());
        EXPECT_TRUE(infos.m_Events.empty());
        EXPECT_TRUE(infos.m_CPUBuffers.empty());
        EXPECT_TRUE(asset->GetSystems().empty());
        // With the CPU buffers cleared, the template is rebuilt from a default description and has
        // no words.
        EXPECT_EQ(0u, asset->GetEventAttributeTemplate().GetStride());
        // The settings and the version outlive the clearing, so the values set by
        // MakeCompiledAsset are still there.
        EXPECT_EQ(c.version, infos.m_RuntimeVersion);
        EXPECT_EQ(1, infos.m_UpdateMode);
        EXPECT_EQ(1, infos.m_CullingFlags);
        EXPECT_EQ(2, infos.m_RendererSettings.shadowCastingMode);
    }
}

TEST_F(VisualEffectAssetTest, TruncatedBytesFailTheReadWithoutCrashing)
{
    std::vector<unsigned char> bytes = WriteVFXObject(*MakeCompiledAsset(5));
    // Cuts near the start, in the middle and one byte short of the end. The last shows that even a
    // single missing byte is reported as a failed read.
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1})
    {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + cut);
        VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
        LogCapture log;
        EXPECT_FALSE(ReadVFXObject(*asset, part)) << cut;
    }
}

// Checks that the shared cache count lets an asset skip needless drops without ever skipping a
// needed one, also when another asset cached or dropped in between.
TEST_F(VisualEffectAssetTest, DroppingProcessorsEmptiesEveryTaskCachedSinceWhicheverAssetCachedLast)
{
    // A plain asset serves as the processor, since the reference asks for no more than a
    // NamedObject.
    VisualEffectAsset* processor = NewObject<VisualEffectAsset>();
    VisualEffectAsset* first = NewObject<VisualEffectAsset>();
    VisualEffectAsset* second = NewObject<VisualEffectAsset>();
    for (VisualEffectAsset* asset : {first, second})
        for (int system = 0; system < 2; ++system)
            asset->GetSystems().emplace_back().tasks.emplace_back().processor = PPtr<NamedObject>(processor);
    // Looks at the slots without resolving, as a resolve would fill the very slots being counted.
    auto cached = [](const VisualEffectAsset* asset) {
        int count = 0;
        for (const VFXSystemDesc& system : asset->GetSystems())
            count += system.tasks[0].cachedProcessor != nullptr ? 1 : 0;
        return count;
    };
    enum Action
    {
        kResolveOne,
        kDrop
    };
    // With N as the count at the start and one caching per resolve, the first asset drops at N+1.
    // The later resolves bring the count to N+3 and the second asset drops there. The first still
    // remembers N+1, so its last drop walks and empties its slot.
    const struct
    {
        const char* what;
        Action action;
        VisualEffectAsset* asset;
        int firstCached, secondCached;
    } steps[] = {
        {"resolving caches", kResolveOne, first, 1, 0},
        {"dropping empties", kDrop, first, 0, 0},
        {"dropping with nothing cached", kDrop, first, 0, 0},
        {"the other asset caches", kResolveOne, second, 0, 1},
        {"then the first", kResolveOne, first, 1, 1},
        {"the other drops its own only", kDrop, second, 1, 0},
        {"the first still drops its own", kDrop, first, 0, 0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.action == kResolveOne)
            EXPECT_EQ(VFXSystem::ResolveProcessor(step.asset->GetSystem(1).tasks[0]), processor);
        else
            step.asset->InvalidateTaskProcessors();
        EXPECT_EQ(cached(first), step.firstCached);
        EXPECT_EQ(cached(second), step.secondCached);
    }

    // A processor destroyed after its task was dropped is not found again.
    EXPECT_EQ(VFXSystem::ResolveProcessor(first->GetSystem(0).tasks[0]), processor);
    // After the drop, the next resolve has to go through the stored reference again. It finds null
    // once the processor is destroyed, where a slot left filled would have returned the dead
    // object.
    first->InvalidateTaskProcessors();
    Object::DestroyPersistentAware(processor);
    EXPECT_EQ(VFXSystem::ResolveProcessor(first->GetSystem(0).tasks[0]), nullptr);
}

// Follows the filled-slot count through copies, moves, a drop and the asset's destruction. Copies
// must start empty and moves must carry the processor along, or the count would drift.
TEST_F(VisualEffectAssetTest, FilledProcessorSlotsAreCountedAndCopiesOfATaskStartEmpty)
{
    // The count is shared by the whole process, so each step is compared with this starting value
    // and not with zero.
    const size_t before = VFXCachedProcessor::GetFilledCount();
    VisualEffectAsset* processor = NewObject<VisualEffectAsset>();
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    const int32_t assetID = asset->GetInstanceID();
    for (int system = 0; system < 2; ++system)
        asset->GetSystems().emplace_back().tasks.emplace_back().processor = PPtr<NamedObject>(processor);
    // Looks the task up on each call, because the step that reserves room can move the
    // descriptions and would leave a kept reference dangling.
    auto task = [&](int system) -> VFXTaskDesc& { return asset->GetSystems()[system].tasks[0]; };
    dynamic_array<VFXSystemDesc> copies(kMemVFX);
    VFXTaskDesc moved;
    // After the move one processor sits in the moved task and one in the asset's second task. The
    // asset's drop therefore leaves 1, and assigning an empty task to the moved one brings it to
    // 0.
    const struct
    {
        const char* what;
        std::function<void()> change;
        size_t filled;
        bool firstHolds;
    } steps[] = {
        {"one task resolves", [&] { VFXSystem::ResolveProcessor(task(0)); }, 1, true},
        {"resolving again fills nothing more", [&] { VFXSystem::ResolveProcessor(task(0)); }, 1, true},
        {"the other task resolves", [&] { VFXSystem::ResolveProcessor(task(1)); }, 2, true},
        {"copied descriptions hold nothing", [&] { copies = asset->GetSystems(); }, 2, true},
        {"nor do descriptions copied over them", [&] { copies[0].tasks[0] = task(1); }, 2, true},
        {"growing moves the descriptions along",
         [&] {
             asset->GetSystems().reserve(64);
             for (VFXSystemDesc& system : asset->GetSystems())
                 system.tasks.reserve(64);
         },
         2, true},
        {"a task moved out takes its processor", [&] { moved = std::move(task(0)); }, 2, false},
        {"the asset drops its own", [&] { asset->InvalidateTaskProcessors(); }, 1, false},
        {"the moved task goes", [&] { moved = VFXTaskDesc(); }, 0, false},
        {"one resolves again", [&] { VFXSystem::ResolveProcessor(task(1)); }, 1, false},
        {"the asset is destroyed holding it", [&] { Object::DestroyPersistentAware(asset); }, 0, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(VFXCachedProcessor::GetFilledCount(), before + step.filled);
        // The last step destroys the asset, and task(0) would then reach through a dead pointer.
        // The ID lookup tells whether it is still there.
        if (Object::IDToPointer(assetID) != nullptr)
        {
            EXPECT_EQ(task(0).cachedProcessor != nullptr, step.firstHolds);
        }
        EXPECT_EQ(copies.empty() ? nullptr : static_cast<Object*>(copies[0].tasks[0].cachedProcessor), nullptr);
    }
}

TEST(VFXAssetPropertySheetTest, EntriesArePaddedToWords)
{
    // Ten empty kinds of one count each, then three Bool entries of index, byte and padding.
    VFXAssetPropertySheet sheet;
    // Gives the entries the indices 0, 1 and 2 and sets only the middle one to true, so the second
    // entry cannot be mistaken for its neighbours.
    for (uint32_t i = 0; i < 3; ++i)
        sheet.m_Bool.push_back({i == 1, i});
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    sheet.TransferFields(fields);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // Ten empty counts take 40 bytes, the Bool count 4 and the three entries 24, which makes 68.
    ASSERT_EQ(10u * 4 + 4 + 3 * 8, bytes.size());
    const unsigned char secondEntry[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    // The entries start at byte 44, behind all the counts, and the second one 8 bytes later at 52.
    // It is index 1 with its low byte first, then the bool byte and three bytes of zero padding.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 44 + 8, secondEntry, 8));
}
} // namespace
