// Shader property ids, scale ratios, glyph padding and the masking test of text
// materials, on the fake asset world's materials (float properties and keywords).

#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ScriptApi/RichText/RichAssetTestSupport.h"

namespace RichText
{
namespace
{
using NuvroEngine::Material;
using ScriptRuntime::Ref;
using Properties = std::vector<std::pair<std::string, float>>;
using Keywords = std::vector<std::string>;

// Builds materials as plain float entries and keyword lists in the fake asset world and checks the
// padding, scale ratios and mask test worked out from them. A typical test builds a material,
// calls the static functions and compares the result, or reads back what the call wrote into the
// world's float map. Padding and ratios belong together, since asking for a distance-field
// material's padding also writes its ratios. Tests that name a property id themselves resolve the
// ids first. Distance-field expectations are the largest side's reach times the gradient scale,
// plus 1.25 for one material or 0.25 for a list.
class RichShaderUtilitiesTest : public RichAssetTest
{
protected:
    // A property exists for the fake engine once the float map has an entry for it, so leaving a
    // name out is how a test gets a material without that property.
    Ref<Material> MakeMaterial(const Properties& properties, const Keywords& keywords = {})
    {
        Ref<Material> material = World().Make<Material>("Text material");
        for (const auto& property : properties)
            World().floats[{material.Get(), World().PropertyId(property.first)}] = property.second;
        // Assigns the whole list, so the default argument leaves an empty keyword entry for the
        // material.
        World().keywords[material.Get()] = keywords;
        return material;
    }
    // A distance-field material whose effect properties are all present and 0.
    Ref<Material> DistanceField(float gradientScale, Properties properties, const Keywords& keywords = {})
    {
        Properties all = {{"_DistanceFieldScale", gradientScale}, {"_FaceDilate", 0.0f}, {"_OutlineWidth", 0.0f}, {"_OutlineSoftness", 0.0f},
                          {"_RegularWeight", 0.0f}, {"_BoldWeight", 0.0f}};
        for (const auto& property : properties)
        {
            // A given property overrides the default of the same name: _FaceDilate at 0.1 replaces
            // the 0, while _HaloOffset is appended. A name given twice ends with its last value.
            bool replaced = false;
            for (auto& existing : all)
                if (existing.first == property.first)
                {
                    existing.second = property.second;
                    replaced = true;
                }
            if (!replaced)
                all.push_back(property);
        }
        return MakeMaterial(all, keywords);
    }
    // at() throws when the property was never set or written, so a missing ratio fails the test
    // and cannot pass for 0.
    float Float(Material* material, int32_t id) { return World().floats.at({material, id}); }
    // Counts the entry without creating one, as indexing the map would.
    bool Written(Material* material, int32_t id) { return World().floats.count({material, id}) != 0; }
};

TEST_F(RichShaderUtilitiesTest, PropertyIdsResolveOnceAndStayDistinct)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    const std::vector<int32_t> ids = {RichShaderUtilities::mainTextureId,  RichShaderUtilities::faceDilateId,    RichShaderUtilities::gradientScaleId,
                                      RichShaderUtilities::haloOffsetId,   RichShaderUtilities::clipRectId,      RichShaderUtilities::stencilCompareId,
                                      RichShaderUtilities::scaleRatioAId,  RichShaderUtilities::scaleRatioCId,   RichShaderUtilities::bitmapPaddingId};
    // Compares all 36 pairs of the nine ids, so two ids left at one common unresolved value would
    // show up as well.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    EXPECT_EQ(World().PropertyId("_DistanceFieldScale"), RichShaderUtilities::gradientScaleId);

    // A second call and the padding's own check ask the engine nothing.
    World().propertyIds.clear();
    RichShaderUtilities::GetShaderPropertyIDs();
    // The cast picks the single-material overload, since a bare nullptr would fit the list
    // overload too. Null gives 0 even with extra padding asked for.
    EXPECT_EQ(RichShaderUtilities::GetPadding(static_cast<Material*>(nullptr), true, false), 0.0f);
    EXPECT_TRUE(World().propertyIds.empty());
}

TEST_F(RichShaderUtilitiesTest, BitmapPaddingIsTheWholePartOfThePropertyPlusTheExtra)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The property is cut towards zero before the extra 4 is added: 2.7 gives 2 + 4 = 6 and -1.5
    // gives -1 + 4 = 3, where rounding down would give 2. NaN and 3e9, which an int32_t cannot
    // hold, count as 0.
    const struct
    {
        bool hasPadding;
        float padding;
        bool extra;
        float expected;
    } cases[] = {
        {true, 2.7f, true, 6.0f},  {true, 2.7f, false, 2.0f}, {false, 0.0f, true, 4.0f}, {false, 0.0f, false, 0.0f},
        {true, -1.5f, true, 3.0f}, {true, nan, true, 4.0f},   {true, 3e9f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        Ref<Material> material = c.hasPadding ? MakeMaterial({{"_BitmapPadding", c.padding}}) : MakeMaterial({});
        EXPECT_EQ(RichShaderUtilities::GetPadding(material.Get(), c.extra, false), c.expected) << c.padding << " " << c.extra;
    }
}

TEST_F(RichShaderUtilitiesTest, DistanceFieldPaddingPerEffect)
{
    // With the ratios off, the raw property values reach the padding and the expected numbers can
    // be summed by hand.
    const Keywords off = {RichShaderUtilities::kRatiosOffKeyword};
    // With no effects just the fixed 1.25 is left, whatever the gradient scale. Extra padding
    // fills each side to its limit of 1, so 1 * 5 + 1.25 = 6.25 and an outline cannot raise it.
    // Unscaled dilate and outline give (0.1 + 0.2) * 10 + 1.25 = 4.25; at ratio 0.9 they give 0.27
    // * 10 + 1.25 = 3.95. The halo gives (0.5 + 0.3) * 10 + 1.25 = 9.25.
    const struct
    {
        const char* what;
        float gradientScale;
        Properties properties;
        Keywords keywords;
        bool extra;
        float expected;
    } cases[] = {
        {"no effects", 5.0f, {}, {}, false, 1.25f},
        {"no effects, another scale", 9.0f, {}, {}, false, 1.25f},
        {"extra clamps each side to 1", 5.0f, {}, {}, true, 6.25f},
        {"extra with effects still clamps", 5.0f, {{"_OutlineWidth", 0.5f}}, off, true, 6.25f},
        // Ratio A = (10 - 1) / (10 * 1) scales dilate and outline.
        {"ratio A scales the face", 10.0f, {{"_FaceDilate", 0.1f}, {"_OutlineWidth", 0.2f}}, {}, false, 3.95f},
        {"ratios off leave them unscaled", 10.0f, {{"_FaceDilate", 0.1f}, {"_OutlineWidth", 0.2f}}, off, false, 4.25f},
        {"offset right reaches side 3", 10.0f, {{"_OffsetLayerOffsetX", 0.2f}, {"_OffsetLayerSoftness", 0.0f}}, {RichShaderUtilities::kRatiosOffKeyword, RichShaderUtilities::kOffsetLayerKeyword}, false, 3.25f},
        {"offset left reaches side 1 alike", 10.0f, {{"_OffsetLayerOffsetX", -0.2f}, {"_OffsetLayerSoftness", 0.0f}}, {RichShaderUtilities::kRatiosOffKeyword, RichShaderUtilities::kOffsetLayerKeyword}, false, 3.25f},
        {"offset without its keyword", 10.0f, {{"_OffsetLayerOffsetX", 0.2f}, {"_OffsetLayerSoftness", 0.0f}}, off, false, 1.25f},
        {"halo without its keyword", 10.0f, {{"_HaloOffset", 0.5f}, {"_HaloWidth", 0.3f}}, off, false, 1.25f},
        {"halo with its keyword", 10.0f, {{"_HaloOffset", 0.5f}, {"_HaloWidth", 0.3f}}, {RichShaderUtilities::kRatiosOffKeyword, RichShaderUtilities::kHaloKeyword}, false, 9.25f},
    };
    for (const auto& c : cases)
    {
        Ref<Material> material = DistanceField(c.gradientScale, c.properties, c.keywords);
        // Bold is on in every case while both weights are 0, so it adds nothing. The tolerance is
        // there because values such as 0.1 and 0.9 are not exact in binary.
        EXPECT_NEAR(RichShaderUtilities::GetPadding(material.Get(), c.extra, true), c.expected, 1e-5f) << c.what;
    }
}

TEST_F(RichShaderUtilitiesTest, AnOffsetLayerRaisesOneSideMoreThanTheOther)
{
    // Dilate 0.1 on every side; the layer (offset 0.2, dilate 0.3) reaches 0.4 - 0.2 on the
    // left and 0.4 + 0.2 on the right: only the right side, 0.6, makes the padding.
    Ref<Material> material = DistanceField(10.0f, {{"_FaceDilate", 0.1f}, {"_OffsetLayerOffsetX", 0.2f}, {"_OffsetLayerDilate", 0.3f}, {"_OffsetLayerSoftness", 0.0f}},
                                           {RichShaderUtilities::kRatiosOffKeyword, RichShaderUtilities::kOffsetLayerKeyword});
    EXPECT_NEAR(RichShaderUtilities::GetPadding(material.Get(), false, false), 6.0f + 1.25f, 1e-5f);
}

TEST_F(RichShaderUtilitiesTest, ScaleRatiosOfAMaterialWithEveryLayer)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    // d = 0.1 + max(0.5, 1) / 4 = 0.35; the shared numerator is 9 - 0.35 * 9 = 5.85.
    Ref<Material> material = DistanceField(10.0f, {{"_FaceDilate", 0.1f}, {"_OutlineWidth", 0.2f}, {"_OutlineSoftness", 0.1f}, {"_RegularWeight", 0.5f},
                                                   {"_BoldWeight", 1.0f}, {"_HaloOffset", 0.5f}, {"_HaloWidth", 1.0f}, {"_OffsetLayerOffsetX", -0.3f},
                                                   {"_OffsetLayerOffsetY", 0.2f}, {"_OffsetLayerDilate", 0.5f}, {"_OffsetLayerSoftness", 0.6f}});
    RichShaderUtilities::UpdateScaleRatios(material.Get());
    // Weighted dilate, outline and softness come to 0.35 + 0.2 + 0.1 = 0.65, below the floor of 1,
    // so the ratio is 9 / (10 * 1).
    EXPECT_NEAR(Float(material.Get(), RichShaderUtilities::scaleRatioAId), 0.9f, 1e-6f);
    // The halo reaches 0.5 + 1.0 = 1.5, which makes the divisor 10 * 1.5 = 15.
    EXPECT_NEAR(Float(material.Get(), RichShaderUtilities::scaleRatioBId), 5.85f / 15.0f, 1e-6f);
    // The larger offset counts by its absolute value, 0.3, so the layer reaches 0.3 + 0.5 + 0.6 =
    // 1.4 and the divisor is 14.
    EXPECT_NEAR(Float(material.Get(), RichShaderUtilities::scaleRatioCId), 5.85f / 14.0f, 1e-6f);

    // The same material is used again, so the ratios written above have to be overwritten with
    // exactly 1, not just left alone.
    World().keywords[material.Get()] = {RichShaderUtilities::kRatiosOffKeyword};
    RichShaderUtilities::UpdateScaleRatios(material.Get());
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioAId), 1.0f);
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioBId), 1.0f);
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioCId), 1.0f);
}

TEST_F(RichShaderUtilitiesTest, AGradientScaleAtTheClampGivesZeroRatios)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    // The numerators rest on the gradient scale less the clamp, here 0, so all three ratios come
    // to 0 whatever the layers hold. The halo and offset properties must be present, or ratios B
    // and C would not be written and Float would throw.
    Ref<Material> material = DistanceField(RichShaderUtilities::kScaleRatioClamp, {{"_OutlineWidth", 0.4f}, {"_HaloOffset", 0.5f}, {"_OffsetLayerOffsetX", 0.1f}});
    RichShaderUtilities::UpdateScaleRatios(material.Get());
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioAId), 0.0f);
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioBId), 0.0f);
    EXPECT_EQ(Float(material.Get(), RichShaderUtilities::scaleRatioCId), 0.0f);
}

TEST_F(RichShaderUtilitiesTest, RatiosAreWrittenOnlyForTheLayersTheMaterialHas)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    // A halo whose keyword is off still gets its ratio.
    Ref<Material> halo = DistanceField(10.0f, {{"_HaloOffset", 0.5f}});
    // Called for its side effect of writing the ratios; the padding itself is not needed.
    RichShaderUtilities::GetPadding(halo.Get(), false, false);
    EXPECT_TRUE(Written(halo.Get(), RichShaderUtilities::scaleRatioBId));
    EXPECT_FALSE(Written(halo.Get(), RichShaderUtilities::scaleRatioCId));

    // The six base properties are read unchecked: a missing one reads 0 with the engine's log.
    Ref<Material> bare = MakeMaterial({{"_DistanceFieldScale", 4.0f}});
    // With a scale of 4 and effects reading 0, ratio A is (4 - 1) / (4 * 1) = 0.75.
    RichShaderUtilities::UpdateScaleRatios(bare.Get());
    EXPECT_NEAR(Float(bare.Get(), RichShaderUtilities::scaleRatioAId), 0.75f, 1e-6f);
    // Matches the whole message, so it counts the failed reads of one property. A count of 1 also
    // shows that an update reads the property once.
    const auto logged = [&](const std::string& name) {
        return std::count(World().log.begin(), World().log.end(), "Material doesn't have a float or range property '" + name + "'");
    };
    EXPECT_EQ(logged("_FaceDilate"), 1);
    EXPECT_EQ(logged("_BoldWeight"), 1);
    // The padding reads only what is there.
    World().log.clear();
    EXPECT_NEAR(RichShaderUtilities::GetPadding(bare.Get(), false, false), 1.25f, 1e-6f);
    EXPECT_EQ(logged("_HaloOffset"), 0);
    EXPECT_EQ(logged("_OffsetLayerSoftness"), 0);
}

TEST_F(RichShaderUtilitiesTest, PaddingOverSeveralMaterialsSharesTheSides)
{
    using List = RichShaderUtilities::MaterialList;
    EXPECT_EQ(RichShaderUtilities::GetPadding(static_cast<List*>(nullptr), true, false), 0.0f);

    // One material alone: 0.25 where the single form gives 1.25.
    Ref<List> single = ScriptRuntime::New<List>();
    single->Add(DistanceField(10.0f, {}));
    EXPECT_NEAR(RichShaderUtilities::GetPadding(single.Get(), false, false), 0.25f, 1e-6f);
    EXPECT_NEAR(RichShaderUtilities::GetPadding((*single)[0].Get(), false, false), 1.25f, 1e-6f);

    // The second material's outline widens the shared sides; the first one's scale applies.
    Ref<List> two = ScriptRuntime::New<List>();
    two->Add(DistanceField(10.0f, {}));
    two->Add(DistanceField(4.0f, {{"_OutlineWidth", 0.5f}}, {RichShaderUtilities::kRatiosOffKeyword}));
    // The outline reaches 0.5 and the first scale is 10: 0.5 * 10 + 0.25 = 5.25. The second
    // material's own scale of 4 would give 2.25.
    EXPECT_NEAR(RichShaderUtilities::GetPadding(two.Get(), false, false), 5.25f, 1e-5f);

    // A bitmap first material: its padding as it is, not truncated.
    Ref<List> bitmap = ScriptRuntime::New<List>();
    bitmap->Add(MakeMaterial({{"_BitmapPadding", 2.7f}}));
    // 2.7 + 4 = 6.7, where the single form would give 2 + 4 = 6.
    EXPECT_NEAR(RichShaderUtilities::GetPadding(bitmap.Get(), true, false), 6.7f, 1e-5f);
}

TEST_F(RichShaderUtilitiesTest, MaskingNeedsTheClipRectangleAndAMaskKeyword)
{
    // One of the three keywords is enough and its place in the list does not matter, but it must
    // match whole: with _X behind it, it no longer counts.
    const struct
    {
        bool clipRect;
        Keywords keywords;
        bool expected;
    } cases[] = {
        {true, {RichShaderUtilities::kMaskKeyword2}, true},
        {true, {"OTHER", RichShaderUtilities::kMaskKeyword1}, true},
        {true, {RichShaderUtilities::kMaskKeyword3}, true},
        {true, {"OTHER"}, false},
        {true, {std::string(RichShaderUtilities::kMaskKeyword2) + "_X"}, false},
        {false, {RichShaderUtilities::kMaskKeyword2}, false},
    };
    for (const auto& c : cases)
    {
        // The value 0 plays no part; what counts is that the property is there.
        Ref<Material> material = c.clipRect ? MakeMaterial({{"_ClipRect", 0.0f}}, c.keywords) : MakeMaterial({}, c.keywords);
        EXPECT_EQ(RichShaderUtilities::HasMaskingKeyword(material.Get()), c.expected) << c.clipRect << " " << (c.keywords.empty() ? "" : c.keywords.back());
    }
    EXPECT_FALSE(RichShaderUtilities::HasMaskingKeyword(nullptr));
}

TEST_F(RichShaderUtilitiesTest, ADestroyedMaterialNeedsNoPaddingAndIsNotMasked)
{
    Ref<Material> material = DistanceField(10.0f, {{"_ClipRect", 0.0f}}, {RichShaderUtilities::kMaskKeyword1});
    // The wrapper pointer is still non-null afterwards, so a plain null test would let it through.
    // Alive, this material would give 1 * 10 + 1.25 = 11.25 and count as masked.
    NuvroEngine::DestroyFakeEngineObject(material.Get());
    EXPECT_EQ(RichShaderUtilities::GetPadding(material.Get(), true, false), 0.0f);
    EXPECT_FALSE(RichShaderUtilities::HasMaskingKeyword(material.Get()));
}

TEST_F(RichShaderUtilitiesTest, TheTextShadersAreFoundByName)
{
    Ref<NuvroEngine::Shader> distanceField = RichShaderUtilities::distanceFieldShader();
    Ref<NuvroEngine::Shader> bitmap = RichShaderUtilities::bitmapShader();
    // at() throws if the world has no shader under that name, so the name is checked along with
    // the object.
    EXPECT_EQ(distanceField.Get(), World().shaders.at(RichShaderUtilities::kDistanceFieldShaderName).Get());
    EXPECT_EQ(bitmap.Get(), World().shaders.at(RichShaderUtilities::kBitmapShaderName).Get());
    EXPECT_NE(distanceField.Get(), bitmap.Get());
}
} // namespace
} // namespace RichText
