// The content's clips, textures and materials: what cannot be right is refused with its
// reason; a clip keeps its length, looping, scale curves and events in time order through
// its stored form, and a controller state that plays it takes its length; a texture keeps its
// pixels; a material keeps its floats, colours and texture.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Tools/NuvroPack/ContentAnimatorController.h"
#include "Tools/NuvroPack/ContentAssets.h"

namespace
{
using ClipEvent = GameContentWriter::ClipEvent;
using Property = GameContentWriter::MaterialProperty;

// Gives each test a fresh engine and adds RoundTrip, which puts an asset through its stored form,
// so that the tests check what a reader of the content gets and not what the maker still holds in
// memory.
class ContentAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each step relies on those before it, and TearDown takes them back in reverse, the engine
        // first and the file system last.
        CreateGlobalFileSystem();
        const char* arguments[] = {"nuvro-pack-tests"};
        Scripting::InstallRuntimeHooks();
        InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
        InitializeEngine();
    }
    void TearDown() override
    {
        CleanupEngine();
        CleanupScriptingRuntime();
        Scripting::RemoveRuntimeHooks();
        DestroyGlobalFileSystem();
    }
    // The object read back from the stored form of the one given, which is destroyed.
    template<typename T>
    static T* RoundTrip(T* written)
    {
        // The reader works on the writer's own bytes, so the writer has to stay alive until the
        // reading is done.
        StreamWriteTransfer writer(0);
        written->WriteToStream(writer);
        // The caller's pointer is dead from here on; callers go on with the returned object, which
        // they have to destroy.
        Object::DestroyPersistentAware(written);
        T* read = NewObject<T>();
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
        read->ReadFromStream(reader);
        // These are EXPECT and not ASSERT because an ASSERT returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(reader.GetRemaining(), 0u);
        // The object is told that it is loaded only once all its fields are read.
        read->OnLoaded(kDefaultAwakeFromLoad);
        return read;
    }
};

TEST_F(ContentAssetsTest, ClipsThatCannotPlayAreRefusedWithTheirReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows with a bad length have no event either, so they also show that the length is
    // checked before the question whether the clip does anything. The seconds appear as 1.000000
    // because std::to_string writes six decimals.
    const struct
    {
        float seconds;
        std::vector<ClipEvent> events;
        const char* error;
    } cases[] = {
        {0.0f, {}, "the clip Fade lasts no positive number of seconds"},
        {-1.0f, {}, "the clip Fade lasts no positive number of seconds"},
        {nan, {}, "the clip Fade lasts no positive number of seconds"},
        {std::numeric_limits<float>::infinity(), {}, "the clip Fade lasts no positive number of seconds"},
        {1.0f, {}, "the clip Fade fires no event and scales nothing (a state without a clip lasts its seconds)"},
        {1.0f, {{0.5f, "", "Covered"}}, "an event of the clip Fade names no method"},
        {1.0f, {{1.5f, "ForwardEvent", "Covered"}}, "the event ForwardEvent of the clip Fade lies outside its 1.000000 seconds"},
        {1.0f, {{-0.1f, "ForwardEvent", "Covered"}}, "the event ForwardEvent of the clip Fade lies outside its 1.000000 seconds"},
        {1.0f, {{nan, "ForwardEvent", "Covered"}}, "the event ForwardEvent of the clip Fade lies outside its 1.000000 seconds"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(NewContentAnimationClip("Fade", c.seconds, false, c.events, error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ContentAssetsTest, AClipKeepsItsLengthLoopingAndEventsInTimeOrderThroughItsStoredForm)
{
    // Both values are tried, since a looping flag lost in storing would look right for one of
    // them.
    for (const bool loop : {false, true})
    {
        std::string error;
        // The events are given as 0.5, 0, 0.25 and must come back as 0, 0.25, 0.5. The one at 0.5
        // lies exactly at the end of the clip, which is still inside.
        AnimationClip* clip = NewContentAnimationClip(
            "Hold", 0.5f, loop, {{0.5f, "ForwardEvent", "Finished", 0}, {0.0f, "PlaySoundEvent", "Sfx_Start", 3}, {0.25f, "ForwardEvent", "Covered", 0}},
            error);
        ASSERT_NE(clip, nullptr) << error;
        // The length is checked before storing as well, so a failure tells whether making or
        // storing the clip went wrong.
        EXPECT_FLOAT_EQ(clip->GetLength(), 0.5f);
        AnimationClip* read = RoundTrip(clip);
        // The maker did this for the clip it returned; the clip read back is a new object and gets
        // it before its length is asked for.
        read->EnsureMuscleClip();
        EXPECT_FLOAT_EQ(read->GetLength(), 0.5f) << loop;
        EXPECT_EQ(read->IsLooping(), loop);
        ASSERT_EQ(read->m_Events.size(), 3u);
        // Method, text and number are compared together, so an event that swapped only some of its
        // fields with another in the sorting would show: the 3 must stay with Sfx_Start.
        const struct
        {
            float time;
            const char* method;
            const char* text;
            int32_t number;
        } expected[] = {{0.0f, "PlaySoundEvent", "Sfx_Start", 3}, {0.25f, "ForwardEvent", "Covered", 0}, {0.5f, "ForwardEvent", "Finished", 0}};
        for (size_t i = 0; i < std::size(expected); ++i)
        {
            EXPECT_FLOAT_EQ(read->m_Events[i].time, expected[i].time);
            EXPECT_EQ(read->m_Events[i].functionName, expected[i].method);
            EXPECT_EQ(read->m_Events[i].data, expected[i].text);
            EXPECT_EQ(read->m_Events[i].intParameter, expected[i].number);
        }
        Object::DestroyPersistentAware(read);
    }
}

TEST_F(ContentAssetsTest, ScaleCurvesThatCannotPlayAreRefusedWithTheirReason)
{
    using Curve = GameContentWriter::ScaleCurve;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A valid scale for the rows that are about times, so the time alone is at fault there.
    const NuvroEngine::Vector3 one{1.0f, 1.0f, 1.0f};
    // An empty path is shown as "its own object" and any other path by its text. Equal times and
    // falling times each have a row, and the scale row has NaN only in y, so testing x alone would
    // not be enough. In the last row each curve is right by itself and only the repeated path is
    // refused.
    const struct
    {
        std::vector<Curve> curves;
        const char* error;
    } cases[] = {
        {{{"", {}}}, "the scale curve of its own object of the clip Open has no key"},
        {{{"Window", {{1.5f, one}}}}, "a key of the scale curve of Window of the clip Open lies outside its 1.000000 seconds"},
        {{{"", {{-0.1f, one}}}}, "a key of the scale curve of its own object of the clip Open lies outside its 1.000000 seconds"},
        {{{"", {{nan, one}}}}, "a key of the scale curve of its own object of the clip Open lies outside its 1.000000 seconds"},
        {{{"", {{0.5f, one}, {0.5f, one}}}}, "a key of the scale curve of its own object of the clip Open does not come after the one before"},
        {{{"", {{0.5f, one}, {0.25f, one}}}}, "a key of the scale curve of its own object of the clip Open does not come after the one before"},
        {{{"", {{0.5f, {1.0f, nan, 1.0f}}}}}, "a key of the scale curve of its own object of the clip Open has no finite scale"},
        {{{"Window", {{0.0f, one}}}, {"Window", {{1.0f, one}}}}, "the clip Open has two scale curves of Window"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // No events are given: a curve alone is enough to get past the check for a clip that does
        // nothing, even the curve without a key in the first row.
        EXPECT_EQ(NewContentAnimationClip("Open", 1.0f, false, {}, error, {}, c.curves), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// A clip with scale curves and no event: the curves keep their paths and keys through the
// stored form, and sampled they ease from key to key and hold past the last.
TEST_F(ContentAssetsTest, AClipKeepsItsScaleCurvesThroughItsStoredForm)
{
    std::string error;
    // The first curve opens the clip's own object from 0 to 1 over the whole length; the second
    // has a single key, well before the end, on a child two levels down.
    AnimationClip* clip = NewContentAnimationClip("Open", 0.4f, false, {}, error, {},
                                                  {{"", {{0.0f, {0.0f, 0.0f, 0.0f}}, {0.4f, {1.0f, 1.0f, 1.0f}}}},
                                                   {"Window/Frame", {{0.1f, {2.0f, 1.0f, 0.5f}}}}});
    ASSERT_NE(clip, nullptr) << error;
    AnimationClip* read = RoundTrip(clip);
    read->EnsureMuscleClip();
    // The length is that of the clip, although the second curve ends at 0.1.
    EXPECT_FLOAT_EQ(read->GetLength(), 0.4f);
    EXPECT_TRUE(read->m_Events.empty());
    // Only the two curves given are counted here; the curve that holds the clip's length is a
    // position curve and lies in another list.
    ASSERT_EQ(read->m_ScaleCurves.size(), 2u);
    EXPECT_EQ(read->m_ScaleCurves[0].path, "");
    EXPECT_EQ(read->m_ScaleCurves[1].path, "Window/Frame");
    const AnimationCurveVec3& open = read->m_ScaleCurves[0].curve;
    ASSERT_EQ(open.GetKeyCount(), 2);
    // The middle of the clip, 0.2, gives half the scale, and 0.6 lies past the last key and must
    // stay at 1. These points would fit a straight line too, so the check after the loop looks at
    // 0.1, where a straight line would give 0.25.
    const struct
    {
        float time;
        float scale;
    } samples[] = {{0.0f, 0.0f}, {0.2f, 0.5f}, {0.4f, 1.0f}, {0.6f, 1.0f}};
    for (const auto& sample : samples)
    {
        const Vector3f value = open.EvaluateClamped(sample.time);
        EXPECT_NEAR(value.x, sample.scale, 1e-5f) << sample.time;
        EXPECT_NEAR(value.y, sample.scale, 1e-5f) << sample.time;
        EXPECT_NEAR(value.z, sample.scale, 1e-5f) << sample.time;
    }
    // Eased: a quarter of the way in it has come less than a quarter of the way.
    EXPECT_LT(open.EvaluateClamped(0.1f).x, 0.25f);
    // With one key the curve has the same value at every time. The three axes differ, so a mix-up
    // between them would show.
    const Vector3f frame = read->m_ScaleCurves[1].curve.EvaluateClamped(0.3f);
    EXPECT_FLOAT_EQ(frame.x, 2.0f);
    EXPECT_FLOAT_EQ(frame.y, 1.0f);
    EXPECT_FLOAT_EQ(frame.z, 0.5f);
    Object::DestroyPersistentAware(read);
}

// Each event keeps the object given for it, also once the events are put in time order;
// an event given none, or past the list, refers to nothing.
TEST_F(ContentAssetsTest, AClipsEventsKeepTheirObjectsThroughItsStoredForm)
{
    std::string error;
    // The textures serve only as native objects with ids to refer to; their pixels do not matter.
    Texture2D* first = NewContentTexture("First", 1, 1, {NuvroEngine::Color32{1, 2, 3, 4}}, error);
    Texture2D* second = NewContentTexture("Second", 1, 1, {NuvroEngine::Color32{5, 6, 7, 8}}, error);
    ASSERT_NE(first, nullptr) << error;
    ASSERT_NE(second, nullptr) << error;
    // Four events meet three references, which covers each case: an object for the first two, null
    // for the third and nothing in the list for the fourth.
    AnimationClip* clip = NewContentAnimationClip("Show", 1.0f, false,
                                                  {{0.75f, "BeginCutInOverlay", ""}, {0.25f, "BeginCutInOverlay", ""}, {0.5f, "EndCutInOverlay", ""}, {1.0f, "HidePartner", ""}},
                                                  error, {first, second, nullptr});
    ASSERT_NE(clip, nullptr) << error;
    AnimationClip* read = RoundTrip(clip);
    ASSERT_EQ(read->m_Events.size(), 4u);
    // Sorted by time the events come as 1, 2, 0, 3 of the given list, so their objects are second,
    // none, first, none. The two BeginCutInOverlay events differ only in their object, which shows
    // that it moved with its event.
    const struct
    {
        const char* method;
        int32_t reference;
    } expected[] = {{"BeginCutInOverlay", second->GetInstanceID()}, {"EndCutInOverlay", 0}, {"BeginCutInOverlay", first->GetInstanceID()}, {"HidePartner", 0}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(read->m_Events[i].functionName, expected[i].method) << i;
        EXPECT_EQ(read->m_Events[i].objectReferenceParameter, expected[i].reference) << i;
    }
    // The clip is destroyed before the two textures its events refer to.
    Object::DestroyPersistentAware(read);
    Object::DestroyPersistentAware(first);
    Object::DestroyPersistentAware(second);
}

TEST_F(ContentAssetsTest, TexturesOfTheWrongSizeAreRefused)
{
    // The row of 4097 x 1 is given exactly 4097 pixels, so the limit on a side is what refuses it.
    // The last row has good sides, but 2 x 2 needs 4 pixels and gets 3.
    const struct
    {
        int32_t width;
        int32_t height;
        size_t pixels;
        const char* error;
    } cases[] = {
        {0, 4, 0, "the texture Day is 0 x 4 pixels; each side must be 1 to 4096"},
        {4, -1, 0, "the texture Day is 4 x -1 pixels; each side must be 1 to 4096"},
        {4097, 1, 4097, "the texture Day is 4097 x 1 pixels; each side must be 1 to 4096"},
        {2, 2, 3, "the texture Day of 2 x 2 pixels is given 3"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // The vector holds as many default pixels as the row says; only their count is looked at.
        EXPECT_EQ(NewContentTexture("Day", c.width, c.height, std::vector<NuvroEngine::Color32>(c.pixels), error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ContentAssetsTest, ATextureKeepsItsPixelsBottomRowFirst)
{
    std::string error;
    // All six pixels differ and the sides are unequal, so swapped rows or swapped sides would
    // show. Some alphas are below 255 to show that alpha is kept.
    const std::vector<NuvroEngine::Color32> pixels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 40}, {1, 2, 3, 4}, {5, 6, 7, 8}};
    Texture2D* texture = RoundTrip(NewContentTexture("Night", 3, 2, pixels, error));
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->GetDataWidth(), 3);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            // The rows follow one another from the bottom: x 0, y 1 is index 1 * 3 + 0 = 3, the
            // pixel {10, 20, 30, 40}.
            const NuvroEngine::Color32& expected = pixels[size_t(y * 3 + x)];
            const ColorRGBAf read = texture->GetPixel(0, x, y);
            // GetPixel returns parts of 1, so they are scaled back to 0 to 255. The tolerance of
            // half a step allows for rounding, while a byte that is off by one fails.
            EXPECT_NEAR(read.r * 255.0f, expected.r, 0.5f) << x << " " << y;
            EXPECT_NEAR(read.a * 255.0f, expected.a, 0.5f) << x << " " << y;
        }
    Object::DestroyPersistentAware(texture);
}

TEST_F(ContentAssetsTest, MaterialPropertiesThatCannotBeStoredAreRefused)
{
    // The second row gives one name two kinds, which still counts as setting it twice.
    const struct
    {
        std::vector<Property> properties;
        const char* error;
    } cases[] = {
        {{Property::Float("", 1.0f)}, "a property of the material Words has no name"},
        {{Property::Float("_Glow", 1.0f), Property::Colour("_Glow", {1, 1, 1, 1})}, "the material Words sets _Glow twice"},
        {{Property::Texture("_MainTex", nullptr)}, "the material Words shows no texture made by the content in _MainTex"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // The list of textures is as long as the properties but all null, so the texture row is
        // refused for its null entry and not for a list that is too short.
        EXPECT_EQ(NewContentMaterial("Words", c.properties, std::vector<Texture2D*>(c.properties.size()), error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ContentAssetsTest, AMaterialKeepsItsFloatsColoursAndTextureThroughItsStoredForm)
{
    std::string error;
    Texture2D* texture = NewContentTexture("Atlas", 1, 1, {{255, 255, 255, 255}}, error);
    ASSERT_NE(texture, nullptr) << error;
    // The textures are matched to the properties by index: _MainTex is the third property, so its
    // texture is the third entry and the colour and the float have null. The null inside the
    // property itself is not what the maker looks at.
    Material* material = NewContentMaterial("ExtraClass3",
                                            {Property::Colour("_FaceColor", {1.0f, 0.5f, 0.25f, 1.0f}), Property::Float("_OutlineWidth", 0.2f),
                                             Property::Texture("_MainTex", nullptr)},
                                            {nullptr, nullptr, texture}, error);
    ASSERT_NE(material, nullptr) << error;
    Material* read = RoundTrip(material);
    // The sheet is keyed by ids, so each name is turned into its id again to find the value.
    const NuvroPropertySheet& saved = read->GetSavedProperties();
    // The count is asserted before each value is fetched, so a lost property ends the test there
    // with a clear failure.
    ASSERT_EQ(saved.m_Colors.count(GetPropertyNameID("_FaceColor")), 1u);
    EXPECT_FLOAT_EQ(saved.m_Colors.at(GetPropertyNameID("_FaceColor")).g, 0.5f);
    ASSERT_EQ(saved.m_Floats.count(GetPropertyNameID("_OutlineWidth")), 1u);
    EXPECT_FLOAT_EQ(saved.m_Floats.at(GetPropertyNameID("_OutlineWidth")), 0.2f);
    ASSERT_EQ(saved.m_TexEnvs.count(GetPropertyNameID("_MainTex")), 1u);
    // The material stores the texture's id and not its pixels, so the original texture is kept
    // alive to compare with.
    EXPECT_EQ(saved.m_TexEnvs.at(GetPropertyNameID("_MainTex")).m_Texture, texture->GetInstanceID());
    EXPECT_EQ(std::string(read->GetName()), "ExtraClass3");
    // The material goes first and then the texture, which it does not destroy for the test.
    Object::DestroyPersistentAware(read);
    Object::DestroyPersistentAware(texture);
}
} // namespace
