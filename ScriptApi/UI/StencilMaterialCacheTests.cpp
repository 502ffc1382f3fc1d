// Stencil variants: the values each request writes into its copy, the requests that
// return the base material, and the sharing and counted release of equal requests.

#include "ScriptApi/UI/StencilMaterialCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/FakeStencilMaterials.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace NuvroEngine::UI
{
namespace
{
// The cache is one static object shared by the whole process, so a test starts from an empty cache
// only because the previous one cleared it in TearDown. The variant counts and copy totals below
// rely on that.
class StencilMaterialCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Stencil material cache tests");
        host = std::make_unique<FakeUIHost>();
        // The material fake works on the host's tables, so the host must exist first. Sharing them
        // is what lets a test read a copy's name back through host->names.
        materials = std::make_unique<FakeStencilMaterials>(host->fakes, host->names);
        base = materials->NewMaterial("UI Default");
    }
    void TearDown() override
    {
        // The cached entries own references to script materials, so they go first, while the
        // runtime still runs. The fixture's own reference follows, then the material fake before
        // the host whose tables it was given, and the runtime last.
        StencilMaterialCache::ResetForTests();
        base = nullptr;
        materials.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<FakeStencilMaterials> materials;
    // Has the six stencil properties and the alpha clip property, so a request on it can reach the
    // copying path and set every value.
    Ref<NuvroEngine::Material> base;
};

TEST_F(StencilMaterialCacheTest, EachRequestWritesItsStencilValuesIntoAHiddenCopy)
{
    struct Case
    {
        const char* what;
        int32_t reference;
        StencilOperation operation;
        StencilCompare compare;
        int32_t colorMask;
        int32_t readMask;
        int32_t writeMask;
        // The order differs from the arguments of Acquire, which takes the colour mask before the
        // read and write masks. In "7 0 3 7 0 15" the reference is 7, Keep is 0, Equal is 3, the
        // masks are 7 and 0, and the colour mask is 15.
        const char* stencil; // reference op comparison read write colour
        // True when the operation is not Keep and the write mask is above zero. The last row has
        // write mask 255 but keeps the stencil, so it stays false.
        bool alphaClip;
    };
    // References are runs of low bits, one per mask: three masks give binary 111, or 7. The mask
    // at depth 2 compares through read mask 3, so it passes where the two outer bits are set, then
    // writes 7 to add its own bit. Its pop writes 3 through write mask 7, which clears that bit
    // again. The last row has reference 0 and becomes a variant only because its colour mask is
    // not 15.
    const Case cases[] = {
        {"graphic under one mask", 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0, "1 0 3 1 0 15", false},
        {"graphic under three masks", 7, StencilOperation::Keep, StencilCompare::Equal, 15, 7, 0, "7 0 3 7 0 15", false},
        {"outermost mask writes", 1, StencilOperation::Replace, StencilCompare::Always, 15, 255, 255, "1 2 8 255 255 15", true},
        {"outermost mask pops", 1, StencilOperation::Zero, StencilCompare::Always, 0, 255, 255, "1 1 8 255 255 0", true},
        {"hidden outermost mask writes", 1, StencilOperation::Replace, StencilCompare::Always, 0, 255, 255, "1 2 8 255 255 0", true},
        {"mask at depth 2 writes", 7, StencilOperation::Replace, StencilCompare::Equal, 15, 3, 7, "7 2 3 3 7 15", true},
        {"mask at depth 2 pops", 3, StencilOperation::Replace, StencilCompare::Equal, 0, 3, 7, "3 2 3 3 7 0", true},
        {"reference 0 hiding colour", 0, StencilOperation::Keep, StencilCompare::Always, 0, 255, 255, "0 0 8 255 255 0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<NuvroEngine::Material> variant = StencilMaterialCache::Acquire(base.Get(), c.reference, c.operation, c.compare, c.colorMask, c.readMask, c.writeMask);
        // Stops the test if the base came back, since the checks below would then read the base's
        // state instead of a copy's.
        ASSERT_NE(variant.Get(), base.Get());
        EXPECT_EQ(materials->StencilOf(variant.Get()), c.stencil);
        FakeStencilMaterials::State& state = materials->state[variant.Get()];
        EXPECT_EQ(state.hideFlags, StencilMaterialCache::kVariantHideFlags);
        EXPECT_EQ(state.values[StencilMaterialCache::kAlphaClipProperty], c.alphaClip ? 1 : 0);
        EXPECT_EQ(state.keywords.count(StencilMaterialCache::kAlphaClipKeyword), c.alphaClip ? 1u : 0u);
        EXPECT_NE(host->names[variant.Get()].find("(UI Default)"), std::string::npos) << host->names[variant.Get()];
    }
    // The local reference ends with each pass, but the cache keeps its own and nothing was
    // released, so the eight differing requests are still held.
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 8);
}

TEST_F(StencilMaterialCacheTest, ACopyWithoutTheAlphaClipPropertyStillSwitchesTheKeyword)
{
    Ref<NuvroEngine::Material> plain = materials->NewMaterial("No clip", "", false);
    // This overload passes 255 for both masks, so Replace turns alpha clipping on. Acquire sets
    // the property only if the copy has it, but switches the keyword outside that check.
    Ref<NuvroEngine::Material> variant = StencilMaterialCache::Acquire(plain.Get(), 1, StencilOperation::Replace, StencilCompare::Always, 15);
    EXPECT_EQ(materials->state[variant.Get()].values.count(StencilMaterialCache::kAlphaClipProperty), 0u);
    EXPECT_EQ(materials->state[variant.Get()].keywords.count(StencilMaterialCache::kAlphaClipKeyword), 1u);
}

TEST_F(StencilMaterialCacheTest, RequestsThatCannotOrNeedNotChangeTheMaterialReturnTheBase)
{
    // Reference 0 with the full colour mask returns before the operation and comparison are looked
    // at. The next request shows the same for a negative reference, even with Replace and other
    // masks.
    EXPECT_EQ(StencilMaterialCache::Acquire(base.Get(), 0, StencilOperation::Keep, StencilCompare::Always, 15).Get(), base.Get());
    EXPECT_EQ(StencilMaterialCache::Acquire(base.Get(), -3, StencilOperation::Replace, StencilCompare::Equal, 15, 1, 1).Get(), base.Get());
    EXPECT_EQ(StencilMaterialCache::Acquire(nullptr, 1, StencilOperation::Keep, StencilCompare::Equal, 15).Get(), nullptr);
    Ref<NuvroEngine::Material> dead = materials->NewMaterial("Dead");
    host->Destroy(dead.Get());
    // The destroyed material comes back as the same pointer, not as null, so the caller gets what
    // it passed in.
    EXPECT_EQ(StencilMaterialCache::Acquire(dead.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15).Get(), dead.Get());
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 0);
    EXPECT_EQ(materials->copiesMade, 0);
    // These exits come before the property check, so none of them logs a warning.
    EXPECT_TRUE(host->log.empty());
}

TEST_F(StencilMaterialCacheTest, ABaseLackingAStencilPropertyIsReturnedAfterAWarningNamingTheFirstMissing)
{
    const char* properties[] = {"_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
    for (const char* missing : properties)
    {
        SCOPED_TRACE(missing);
        // Cleared on each pass so that the size check below counts this material's warning alone.
        host->log.clear();
        Ref<NuvroEngine::Material> lacking = materials->NewMaterial("Sprite", missing);
        EXPECT_EQ(StencilMaterialCache::Acquire(lacking.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15).Get(), lacking.Get());
        ASSERT_EQ(host->log.size(), 1u);
        EXPECT_EQ(host->log[0], std::string("2: Material Sprite doesn't have ") + missing + " property");
    }
    // The property check comes before the copy is made and stored, so a refused base leaves no
    // entry behind.
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 0);
}

TEST_F(StencilMaterialCacheTest, EqualRequestsShareOneCopyUntilTheLastRelease)
{
    Ref<NuvroEngine::Material> first = StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    Ref<NuvroEngine::Material> second = StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    EXPECT_EQ(first.Get(), second.Get());
    // The count follows calls to Acquire, not the references a test holds: the first call stores 1
    // and the equal one raises it to 2.
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(first.Get()), 2);
    EXPECT_EQ(materials->copiesMade, 1);

    // Any differing value, or another base, is another variant.
    Ref<NuvroEngine::Material> other = materials->NewMaterial("Other");
    EXPECT_NE(StencilMaterialCache::Acquire(other.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0).Get(), first.Get());
    EXPECT_NE(StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 3, 0).Get(), first.Get());
    EXPECT_NE(StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 0, 1, 0).Get(), first.Get());
    // The shared variant, the one on the other base, the one with read mask 3 and the one with
    // colour mask 0.
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 4);

    StencilMaterialCache::Release(first.Get());
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(first.Get()), 1);
    EXPECT_EQ(materials->destroyCalls, 0);
    // Both handles hold the same pointer, so this takes the shared count from 1 to 0, which
    // removes the entry and asks for the destruction.
    StencilMaterialCache::Release(second.Get());
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(first.Get()), 0);
    EXPECT_EQ(materials->destroyCalls, 1);
    // Destruction waits for the end of the frame.
    EXPECT_FALSE(first == nullptr);
    materials->EndFrame();
    // The reference was never reassigned; it compares equal to null because the material it points
    // to has now been destroyed.
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 3);
}

TEST_F(StencilMaterialCacheTest, AVariantReleasedTooOftenIsDestroyedOnceAndUnknownMaterialsAreIgnored)
{
    Ref<NuvroEngine::Material> variant = StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    StencilMaterialCache::Release(variant.Get());
    // The first release already took the entry out of the look-up by copy, so this one finds
    // nothing. The base is ignored for a similar reason: that look-up holds copies, never the
    // materials they were made from.
    StencilMaterialCache::Release(variant.Get());
    StencilMaterialCache::Release(nullptr);
    StencilMaterialCache::Release(base.Get());
    EXPECT_EQ(materials->destroyCalls, 1);
    // A new equal request after the last release makes a fresh copy.
    Ref<NuvroEngine::Material> again = StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    // The last release removed the request's key as well, so Acquire copies the base again and the
    // count starts afresh at 1.
    EXPECT_NE(again.Get(), variant.Get());
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(again.Get()), 1);
}

TEST_F(StencilMaterialCacheTest, ReleaseAllDisposesEveryVariantWhateverItsCount)
{
    Ref<NuvroEngine::Material> shared = StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    // The returned reference is dropped at once, yet the shared variant's count stays at 2, since
    // only Release lowers it.
    StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0);
    StencilMaterialCache::Acquire(base.Get(), 1, StencilOperation::Replace, StencilCompare::Always, 15);
    StencilMaterialCache::ReleaseAll();
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 0);
    // Three requests made two variants, and disposal goes by variant, so the count of 2 on the
    // shared one does not add a call.
    EXPECT_EQ(materials->destroyCalls, 2);
    // Releases that arrive afterwards find nothing to destroy.
    StencilMaterialCache::Release(shared.Get());
    EXPECT_EQ(materials->destroyCalls, 2);
}

TEST_F(StencilMaterialCacheTest, ARequestDifferingInAnyOneValueIsItsOwnVariant)
{
    struct Case
    {
        const char* what;
        int32_t reference;
        StencilOperation operation;
        StencilCompare compare;
        int32_t colorMask;
        int32_t readMask;
        int32_t writeMask;
    };
    // Each later row changes one value of the first, so a field left out of the key's comparison
    // would make two rows share a copy and lower the count of 7.
    const Case cases[] = {
        {"the request itself", 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0},
        {"reference", 3, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 0},
        {"operation", 1, StencilOperation::Replace, StencilCompare::Equal, 15, 1, 0},
        {"comparison", 1, StencilOperation::Keep, StencilCompare::Always, 15, 1, 0},
        {"colour mask", 1, StencilOperation::Keep, StencilCompare::Equal, 0, 1, 0},
        {"read mask", 1, StencilOperation::Keep, StencilCompare::Equal, 15, 3, 0},
        {"write mask", 1, StencilOperation::Keep, StencilCompare::Equal, 15, 1, 1},
    };
    std::vector<Ref<NuvroEngine::Material>> made;
    for (const Case& c : cases)
        made.push_back(StencilMaterialCache::Acquire(base.Get(), c.reference, c.operation, c.compare, c.colorMask, c.readMask, c.writeMask));
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 7);
    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const Case& c = cases[i];
        // Asked again once all seven are held, so a match must pick the right variant among
        // near-equal ones. Each then stands at 2, one for either loop.
        EXPECT_EQ(StencilMaterialCache::Acquire(base.Get(), c.reference, c.operation, c.compare, c.colorMask, c.readMask, c.writeMask).Get(), made[i].Get());
        EXPECT_EQ(StencilMaterialCache::ReferenceCount(made[i].Get()), 2);
    }
}

TEST_F(StencilMaterialCacheTest, ManyHeldVariantsAreEachFoundAndReleasedInAnyOrder)
{
    std::vector<Ref<NuvroEngine::Material>> bases;
    for (int i = 0; i < 20; ++i)
        bases.push_back(materials->NewMaterial("Base " + std::to_string(i)));
    std::vector<Ref<NuvroEngine::Material>> variants;
    for (int depth = 1; depth <= 8; ++depth)
    {
        // The reference and read mask have the lowest depth bits set: 1 at depth 1, 7 at depth 3,
        // 255 at depth 8. Variants are appended in blocks of 20, one block per depth.
        for (const Ref<NuvroEngine::Material>& material : bases)
            variants.push_back(StencilMaterialCache::Acquire(material.Get(), (1 << depth) - 1, StencilOperation::Keep, StencilCompare::Equal, 15, (1 << depth) - 1, 0));
    }
    // The look-up by copy points at entries inside the look-up by request. Those pointers survive
    // its growth to 160 entries because std::unordered_map does not move its elements when it
    // rehashes.
    ASSERT_EQ(StencilMaterialCache::VariantCount(), 160);
    // Every variant again, newest first, then released twice from the oldest: each count
    // goes to two and back to none, and every copy is destroyed exactly once.
    for (size_t i = variants.size(); i-- > 0;)
    {
        // Undoes the order in which the variants were appended: index 45 gives depth 1 + 45 / 20 =
        // 3 and base 45 % 20 = 5.
        const int depth = 1 + static_cast<int>(i / bases.size());
        NuvroEngine::Material* material = bases[i % bases.size()].Get();
        EXPECT_EQ(StencilMaterialCache::Acquire(material, (1 << depth) - 1, StencilOperation::Keep, StencilCompare::Equal, 15, (1 << depth) - 1, 0).Get(),
                  variants[i].Get());
    }
    for (const Ref<NuvroEngine::Material>& variant : variants)
    {
        EXPECT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 2);
        StencilMaterialCache::Release(variant.Get());
        // Takes the count from 1 to 0 and erases the entry while later variants are still held, so
        // their look-ups must keep working through each removal.
        StencilMaterialCache::Release(variant.Get());
    }
    EXPECT_EQ(StencilMaterialCache::VariantCount(), 0);
    EXPECT_EQ(materials->destroyCalls, 160);
    EXPECT_EQ(materials->copiesMade, 160);
}
} // namespace
} // namespace NuvroEngine::UI
