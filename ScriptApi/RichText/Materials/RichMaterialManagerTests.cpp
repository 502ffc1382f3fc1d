// The shared derived materials on the fake asset world: stencil variants shared per base
// and id and destroyed with their last user, fallback materials destroyed only at the
// render after their release; the stencil id of an object under masks on the UI host.

#include "ScriptApi/RichText/Materials/RichMaterialManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;

// The manager keeps its entries in static state, so each test starts and ends by forgetting them;
// otherwise the counts checked below would include materials from an earlier test.
class RichMaterialManagerTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        RichMaterialManager::ResetStatics();
    }
    void TearDown() override
    {
        // Entries go before the base fixture is torn down, the reverse of SetUp, because they hold
        // references to materials made in its world.
        RichMaterialManager::ResetStatics();
        RichAssetTest::TearDown();
    }
    // A material with the given float properties.
    MaterialRef MaterialWith(const std::string& name, std::initializer_list<std::pair<const char*, float>> properties)
    {
        // Values go straight into the fake world's table, keyed by material and property id. A
        // test leaves a name out to get a material without that property, as the Plain material
        // does with _Stencil.
        MaterialRef material = World().Make<NuvroEngine::Material>(name);
        for (const auto& [property, value] : properties)
            World().floats[{material.Get(), World().PropertyId(property)}] = value;
        return material;
    }
    float Float(const MaterialRef& material, const char* property) { return World().floats[{material.Get(), World().PropertyId(property)}]; }
    bool Destroyed(const MaterialRef& material) { return World().destroyed.count(material.Get()) != 0; }
};

TEST_F(RichMaterialManagerTest, StencilVariantsAreSharedAndDestroyedWithTheirLastUser)
{
    MaterialRef base = MaterialWith("Face", {{"_Stencil", 0}, {"_StencilComp", 8}});
    World().keywords[base.Get()] = {"OUTLINE_ON"};
    // Ids 1 and 3 are what a text under one and under two masks gets. The first two calls ask for
    // the same pair of base and id, the third for a new one.
    MaterialRef first = RichMaterialManager::AcquireStencilVariant(base, 1);
    MaterialRef second = RichMaterialManager::AcquireStencilVariant(base, 1);
    MaterialRef deeper = RichMaterialManager::AcquireStencilVariant(base, 3);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), deeper.Get());
    EXPECT_NE(base.Get(), first.Get());
    // Three acquisitions make two entries: id 1 with two uses and id 3 with one.
    EXPECT_EQ(2, RichMaterialManager::StencilVariantCount());
    EXPECT_EQ(1.0f, Float(first, "_Stencil"));
    // The base started at comparison 8, so the 4 (equal) was written for the variant.
    EXPECT_EQ(4.0f, Float(first, "_StencilComp"));
    EXPECT_EQ(3.0f, Float(deeper, "_Stencil"));
    // The base keeps reference 0: settings are written to the copy, so texts that use the base
    // without masks are unaffected.
    EXPECT_EQ(0.0f, Float(base, "_Stencil"));
    EXPECT_EQ(61, World().hideFlags[first.Get()]);
    EXPECT_EQ(std::vector<std::string>{"OUTLINE_ON"}, World().keywords[first.Get()]);
    EXPECT_EQ(base.Get(), RichMaterialManager::FindBaseOfStencilVariant(first).Get());

    // Both names hold the same object with two uses. The first release leaves one use and the
    // material alive, the second leaves none and destroys it at once, without waiting for a
    // render.
    RichMaterialManager::ReleaseStencilVariant(first);
    EXPECT_FALSE(Destroyed(first));
    RichMaterialManager::ReleaseStencilVariant(second);
    EXPECT_TRUE(Destroyed(second));
    EXPECT_EQ(1, RichMaterialManager::StencilVariantCount());
    // The base is the source of the entry that remains but not itself a variant, so releasing it
    // must leave that entry alone.
    RichMaterialManager::ReleaseStencilVariant(base);

    // The id 3 variant still has its one use here; this call destroys it regardless of the count.
    RichMaterialManager::DestroyAllStencilVariants();
    EXPECT_TRUE(Destroyed(deeper));
    EXPECT_EQ(0, RichMaterialManager::StencilVariantCount());
}

TEST_F(RichMaterialManagerTest, AMaterialWithoutStencilIsUsedAsItIs)
{
    MaterialRef plain = MaterialWith("Plain", {{"_MainTex", 0}});
    // The very same material comes back and no entry is made, so a caller cannot assume that the
    // result is a copy it may change or destroy.
    EXPECT_EQ(plain.Get(), RichMaterialManager::AcquireStencilVariant(plain, 1).Get());
    EXPECT_EQ(0, RichMaterialManager::StencilVariantCount());
    // The single log line is the warning about the absent stencil property.
    EXPECT_EQ(1u, World().log.size());

    // Both values start at 0, which neither call writes as a comparison, so the 8 and the 4 below
    // can only come from ApplyStencilSettings. It changes the material it is given and makes no
    // copy.
    MaterialRef material = MaterialWith("Settings", {{"_Stencil", 0}, {"_StencilComp", 0}});
    RichMaterialManager::ApplyStencilSettings(material, 0);
    EXPECT_EQ(8.0f, Float(material, "_StencilComp"));
    RichMaterialManager::ApplyStencilSettings(material, 7);
    EXPECT_EQ(7.0f, Float(material, "_Stencil"));
    EXPECT_EQ(4.0f, Float(material, "_StencilComp"));
}

TEST_F(RichMaterialManagerTest, FallbacksLiveUntilTheRenderAfterTheirRelease)
{
    // The world's texture table stores bare pointers, so this list holds the references that keep
    // the atlases alive through the test.
    std::vector<ScriptRuntime::Ref<NuvroEngine::Texture2D>> atlases;
    const auto withAtlas = [&](const std::string& name, float weight) {
        // The five atlas numbers count up from the weight: 10 to 14 for the main material, 20 to
        // 24 for the fallback. A value read later therefore tells which of the two it came from.
        MaterialRef material = MaterialWith(name, {{"_DistanceFieldScale", weight}, {"_AtlasWidth", weight + 1}, {"_AtlasHeight", weight + 2},
                                                   {"_RegularWeight", weight + 3}, {"_BoldWeight", weight + 4}, {"_OutlineWidth", 0.25f}});
        atlases.push_back(World().MakeTexture(8, 8));
        World().textures[{material.Get(), World().PropertyId("_MainTex")}] = atlases.back().Get();
        return material;
    };
    MaterialRef main = withAtlas("Main", 10);
    MaterialRef fallback = withAtlas("Fallback", 20);
    MaterialRef derived = RichMaterialManager::AcquireFallbackMaterial(main, fallback);
    // The second call finds the entry for the same source and atlas, so the count stays at one.
    EXPECT_EQ(derived.Get(), RichMaterialManager::AcquireFallbackMaterial(main, fallback).Get());
    EXPECT_EQ(1, RichMaterialManager::FallbackMaterialCount());
    // The main material's look on the fallback's atlas with its five atlas numbers.
    const int32_t mainTexture = World().PropertyId("_MainTex");
    EXPECT_EQ(World().textures[std::make_pair(fallback.Get(), mainTexture)], World().textures[std::make_pair(derived.Get(), mainTexture)]);
    // 20 and 24 are the fallback's scale and bold weight (20 + 4). They must match the atlas that
    // is sampled; the main material's numbers would show as 10 and 14.
    EXPECT_EQ(20.0f, Float(derived, "_DistanceFieldScale"));
    EXPECT_EQ(24.0f, Float(derived, "_BoldWeight"));
    EXPECT_EQ(0.25f, Float(derived, "_OutlineWidth"));
    EXPECT_EQ(61, World().hideFlags[derived.Get()]);

    // Released and taken again before the render: it survives.
    RichMaterialManager::AddFallbackReference(derived);
    // This release gives back the one use just added and the next line takes it again, so the
    // render finds the material in use and must drop it from the queue instead of destroying it.
    RichMaterialManager::ReleaseFallbackReference(derived);
    RichMaterialManager::AddFallbackReference(derived);
    RichMaterialManager::OnCanvasPreRender();
    EXPECT_FALSE(Destroyed(derived));
    EXPECT_EQ(1, RichMaterialManager::FallbackMaterialCount());

    // Released twice before the render: queued once, destroyed once.
    RichMaterialManager::ReleaseFallbackReference(derived);
    RichMaterialManager::ReleaseFallbackReference(derived);
    EXPECT_FALSE(Destroyed(derived));
    // This render arrives through the camera event and not by a direct call, so it also shows that
    // the manager has subscribed itself. The camera is null, so the handler cannot depend on it.
    NuvroEngine::Camera::FireOnPreRender(nullptr);
    EXPECT_TRUE(Destroyed(derived));
    EXPECT_EQ(0, RichMaterialManager::FallbackMaterialCount());
    // A further render with nothing left in the queue must pass without touching the destroyed
    // material again.
    RichMaterialManager::OnCanvasPreRender();

    // A source without distance-field numbers: a plain copy of the fallback.
    MaterialRef bitmap = MaterialWith("Bitmap", {{"_MainTex", 0}});
    MaterialRef copy = RichMaterialManager::AcquireFallbackMaterial(bitmap, fallback);
    EXPECT_EQ(20.0f, Float(copy, "_DistanceFieldScale"));
    // There is no flags entry at all, so hide flags were never set on this copy, unlike on the
    // derived material above.
    EXPECT_EQ(0, World().hideFlags.count(copy.Get()));
}

TEST_F(RichMaterialManagerTest, APresetCopyKeepsItsAtlas)
{
    // The source holds 5 to 9 and the destination 1 to 5 for the same five properties. After the
    // copy the scale must still be 1, not 5, and the bold weight 5, not 9, while the keyword comes
    // over from the source.
    MaterialRef source = MaterialWith("Preset", {{"_DistanceFieldScale", 5}, {"_AtlasWidth", 6}, {"_AtlasHeight", 7}, {"_RegularWeight", 8}, {"_BoldWeight", 9}});
    MaterialRef destination = MaterialWith("Own", {{"_DistanceFieldScale", 1}, {"_AtlasWidth", 2}, {"_AtlasHeight", 3}, {"_RegularWeight", 4}, {"_BoldWeight", 5}});
    World().keywords[source.Get()] = {"GLOW_ON"};
    RichMaterialManager::CopyPresetKeepingAtlas(source, destination);
    EXPECT_EQ(1.0f, Float(destination, "_DistanceFieldScale"));
    EXPECT_EQ(5.0f, Float(destination, "_BoldWeight"));
    EXPECT_EQ(std::vector<std::string>{"GLOW_ON"}, World().keywords[destination.Get()]);
}
} // namespace
} // namespace RichText

namespace RichText
{
namespace
{
using HostObject = ScriptRuntime::Object;

// Builds real object hierarchies under a root canvas, so that the stencil id is computed by
// walking actual parents. The script domain must exist before the host and its objects, and it is
// shut down after them.
class RichStencilIdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich stencil id tests");
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A canvas with no entry in the map answers false, so only canvases a test marks override
        // sorting. The lambda captures the fixture, so the fakes must go before it does.
        fakes->Add<bool(HostObject*)>("NuvroEngine.Canvas::get_overrideSorting()", [this](HostObject* canvas) { return overrideSorting[canvas]; });
        root = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 100}, NuvroEngine::Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::Canvas>(root.Get());
    }
    void TearDown() override
    {
        // The reference to the root is dropped while the host and runtime still exist; the fakes
        // and the host then go in the reverse order of their creation.
        root = nullptr;
        fakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // A child of the parent with a graphic, and a mask when asked.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Level(NuvroEngine::GameObject* parent, bool withMask)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> level =
            host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 10}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent);
        host->AddComponent<NuvroEngine::UI::MaskableGraphic>(level.Get());
        if (withMask)
            host->AddComponent<NuvroEngine::UI::Mask>(level.Get());
        return level;
    }
    // The id of a text under `count` masked levels below the root.
    int32_t IdUnderMasks(int count)
    {
        // Each masked level becomes the parent of the next, which gives one straight chain. With a
        // count of 0 the text hangs directly under the root. Chains from earlier calls stay as
        // siblings and do not matter, since only ancestors count.
        ScriptRuntime::Ref<NuvroEngine::GameObject> parent = root;
        for (int i = 0; i < count; ++i)
            parent = Level(parent.Get(), true);
        return RichMaterialManager::ComputeStencilId(Level(parent.Get(), false).Get());
    }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    std::map<const HostObject*, bool> overrideSorting;
    ScriptRuntime::Ref<NuvroEngine::GameObject> root;
};

TEST_F(RichStencilIdTest, OneBitPerMaskAboveTheTextUpTo255)
{
    // Two masks give binary 11, which is 3; seven give 127 and eight 255. Nine would give 511,
    // which no longer fits eight bits, so the result stays at 255.
    const struct
    {
        int masks;
        int32_t id;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {7, 127}, {8, 255}, {9, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(c.id, IdUnderMasks(c.masks)) << c.masks;
    // The root itself has id 0.
    EXPECT_EQ(0, RichMaterialManager::ComputeStencilId(root.Get()));
}

TEST_F(RichStencilIdTest, TheTextsOwnMaskAndMasksAboveTheSortingRootDoNotCount)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> masked = Level(root.Get(), true);
    EXPECT_EQ(0, RichMaterialManager::ComputeStencilId(masked.Get()));

    // The chain is root, outer mask, sorting canvas, inner mask, text. While the nested canvas
    // overrides sorting, the walk stops there and only the inner mask counts: id 1.
    ScriptRuntime::Ref<NuvroEngine::GameObject> outerMask = Level(root.Get(), true);
    ScriptRuntime::Ref<NuvroEngine::GameObject> sorting = Level(outerMask.Get(), false);
    ScriptRuntime::Ref<NuvroEngine::Canvas> nested = host->AddComponent<NuvroEngine::Canvas>(sorting.Get());
    overrideSorting[nested.Get()] = true;
    ScriptRuntime::Ref<NuvroEngine::GameObject> innerMask = Level(sorting.Get(), true);
    EXPECT_EQ(1, RichMaterialManager::ComputeStencilId(Level(innerMask.Get(), false).Get()));
    EXPECT_EQ(sorting->transform().Get(), RichMaterialManager::FindMaskRootCanvas(innerMask->transform().Get()).Get());
    overrideSorting[nested.Get()] = false;
    // Without the override the root canvas becomes the sorting root again, so the outer and inner
    // masks both count: 2^2 - 1 = 3.
    EXPECT_EQ(3, RichMaterialManager::ComputeStencilId(Level(innerMask.Get(), false).Get()));
}
} // namespace
} // namespace RichText
