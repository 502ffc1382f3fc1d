// The raw image: the texture it shows (the shared white one when it has none), the part
// of it a texture-coordinate rectangle picks, its native size, and the setters that
// dirty it only on a change.

#include "ScriptApi/UI/RawImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"

namespace NuvroEngine::UI
{
namespace
{
class RawImageTest : public ::testing::Test
{
protected:
    // The size in pixels that the fakes report for one texture.
    struct Size
    {
        int32_t width;
        int32_t height;
    };
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Raw image tests");
        host = std::make_unique<FakeUIHost>();
        textureFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fakes look sizes up by object address; a texture that did not come from NewTexture
        // would be entered as 0 by 0.
        textureFakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataWidth()", [this](ScriptRuntime::Object* t) { return sizes[t].width; });
        textureFakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataHeight()", [this](ScriptRuntime::Object* t) { return sizes[t].height; });
        // Reports the exact inverse of the size, so the scale in OnPopulateMesh is 1 and the
        // corners show the rectangle's own coordinates.
        textureFakes->Add<void(ScriptRuntime::Object*, Vector2f*)>("NuvroEngine.Texture::get_texelSize_Injected(NuvroEngine.Vector2&)",
                                                               [this](ScriptRuntime::Object* t, Vector2f* out) {
                                                                   out->x = 1.0f / float(sizes[t].width);
                                                                   out->y = 1.0f / float(sizes[t].height);
                                                               });
        // Reads the member when called, so a test that clears white makes the engine's white
        // texture vanish as well.
        textureFakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Texture2D::get_whiteTexture()", [this] { return static_cast<ScriptRuntime::Object*>(white.Get()); })
            .Static();
        white = NewTexture(4, 4);
        // The rectangle begins at 0, 0 and measures 100 by 50, which puts the top right corner of
        // the quad at 100, 50.
        Ref<NuvroEngine::GameObject> gameObject = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 50}, NuvroEngine::Vector3{0, 0, 0});
        image = host->AddComponent<RawImage>(gameObject.Get());
    }
    // References to script objects go first, then the shared statics of Graphic and the list
    // pools, then the fakes and the host, and the runtime last. Anything still held by a static
    // would otherwise outlive the runtime and reach the next test.
    void TearDown() override
    {
        image = nullptr;
        white = nullptr;
        textures.clear();
        Graphic::ResetForTests();
        ListPool<Vector3>::ResetForTests();
        ListPool<Vector4>::ResetForTests();
        ListPool<Vector2>::ResetForTests();
        ListPool<Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        textureFakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    Ref<NuvroEngine::Texture> NewTexture(int32_t width, int32_t height)
    {
        Ref<NuvroEngine::Texture> texture(static_cast<NuvroEngine::Texture*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Texture2D>())));
        // The liveness test needs a native object behind the script one; without it mainTexture()
        // would choose the white texture.
        texture->m_CachedPtr = NuvroEngine::FakeNativeObject();
        sizes[texture.Get()] = Size{width, height};
        // Keeps the texture for the whole test. The sizes are keyed by address, so a freed
        // texture's address could otherwise return with a stale entry.
        textures.push_back(texture);
        return texture;
    }
    // The first texture coordinates of the four corners: bottom left, top left, top right, bottom right.
    std::vector<Vector2> CornerUVs()
    {
        VertexHelper* builder = Graphic::SharedVertexHelper();
        // A script exception turns into a failed expectation that names its type, in place of
        // escaping from the test.
        std::string raised = ScriptRuntime::ScriptExceptionRaisedBy([&] { image->PopulateSharedMesh(); });
        EXPECT_EQ(raised, "");
        std::vector<Vector2> uvs;
        for (int32_t i = 0; i < builder->currentVertCount(); ++i)
        {
            UIVertex vertex{};
            builder->ReadVertex(&vertex, i);
            uvs.push_back(vertex.uv0);
        }
        return uvs;
    }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> textureFakes;
    // Counts the registrations for a graphic rebuild, from which the setter test sees what a
    // change flagged.
    RecordingLayoutRebuildRequests requests;
    std::unordered_map<ScriptRuntime::Object*, Size> sizes;
    std::vector<Ref<NuvroEngine::Texture>> textures;
    Ref<NuvroEngine::Texture> white;
    Ref<RawImage> image;
};

TEST_F(RawImageTest, WithoutATextureTheWhiteTextureIsDrawnAsAPlainQuad)
{
    EXPECT_EQ(image->mainTexture().Get(), white.Get());
    EXPECT_FALSE(image->useLegacyMeshGeneration);
    // The default rectangle is 0, 0, 1, 1, so the corners are those of the whole texture.
    EXPECT_EQ(CornerUVs(), (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    VertexHelper* builder = Graphic::SharedVertexHelper();
    UIVertex topRight{};
    // Index 2 is the top right corner. The builder still holds the mesh that CornerUVs() has just
    // made.
    builder->ReadVertex(&topRight, 2);
    EXPECT_EQ(topRight.position, (Vector3{100, 50, 0}));

    // Now the fake returns null for the white texture, so even the fallback is not live and the
    // mesh is cleared without a quad.
    white = nullptr;
    EXPECT_TRUE(CornerUVs().empty()) << "no live texture at all draws nothing";
}

TEST_F(RawImageTest, TheUVRectPicksThePartShownAndANegativeWidthMirrors)
{
    image->set_texture(NewTexture(64, 32));
    struct Case
    {
        NuvroEngine::Rect uvRect;
        std::vector<Vector2> corners;
    };
    // In the second case the left edge is at 1 and the right at 1 + -1 = 0, which mirrors the
    // picture. In the third the right edge is at 0 + 2 = 2: coordinates beyond 1 are passed on
    // unclamped.
    const Case cases[] = {
        {{0.5f, 0, 0.5f, 1}, {{0.5f, 0}, {0.5f, 1}, {1, 1}, {1, 0}}},
        {{1, 0, -1, 1}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {{0, 0.25f, 2, 0.5f}, {{0, 0.25f}, {0, 0.75f}, {2, 0.75f}, {2, 0.25f}}},
    };
    for (const Case& c : cases)
    {
        image->set_uvRect(c.uvRect);
        EXPECT_EQ(CornerUVs(), c.corners) << c.uvRect.x << " " << c.uvRect.width;
    }
}

TEST_F(RawImageTest, TheNativeSizeIsTheShownPartInWholePixelsWithHalvesToEven)
{
    struct Case
    {
        Size texture;
        NuvroEngine::Rect uvRect;
        Vector2 size;
    };
    // The first width is 64 * 0.5 = 32. In the second case 2.5 goes down to 2 and 3.5 up to 4,
    // both to the even neighbour, where rounding halves up would give 3 and 4. The third keeps its
    // sign, as a mirrored image has a negative width.
    const Case cases[] = {
        {{64, 32}, {0.5f, 0, 0.5f, 1}, {32, 32}},
        {{5, 7}, {0, 0, 0.5f, 0.5f}, {2, 4}}, // 2.5 and 3.5
        {{64, 32}, {0, 0, -1, 1}, {-64, 32}},
    };
    NuvroEngine::RectTransform* rect = image->rectTransform();
    for (const Case& c : cases)
    {
        image->set_texture(NewTexture(c.texture.width, c.texture.height));
        image->set_uvRect(c.uvRect);
        // The anchors are pulled apart again for each case; after the first one they would already
        // coincide and the check would prove nothing.
        rect->set_anchorMin(Vector2{0.25f, 0.75f});
        rect->set_anchorMax(Vector2{1, 1});
        image->SnapToNativeSize();
        EXPECT_EQ(rect->anchorMax(), (Vector2{0.25f, 0.75f})) << "the anchors collapse to their minimum";
        EXPECT_EQ(rect->sizeDelta(), c.size) << c.texture.width << "x" << c.texture.height;
    }
}

TEST_F(RawImageTest, SettersDirtyOnlyOnAChange)
{
    Ref<NuvroEngine::Texture> texture = NewTexture(8, 8);
    // The steps run in order on one image, and each expects the state the one before it left: "the
    // same texture" is the same because the first step set it.
    struct Step
    {
        const char* what;
        std::function<void()> set;
        int registrations;
    };
    // A new texture counts 2, one registration for the vertices and one for the material, while a
    // rectangle touches the vertices alone. "The same rectangle" is the default from the
    // constructor, so it counts 0 though no step has set it.
    const Step steps[] = {
        {"a new texture dirties vertices and material", [&] { image->set_texture(texture); }, 2},
        {"the same texture", [&] { image->set_texture(texture); }, 0},
        {"the same rectangle", [&] { image->set_uvRect(NuvroEngine::Rect{0, 0, 1, 1}); }, 0},
        {"a new rectangle dirties the vertices", [&] { image->set_uvRect(NuvroEngine::Rect{0, 0, 1, 0.5f}); }, 1},
        {"no texture again", [&] { image->set_texture(nullptr); }, 2},
    };
    for (const Step& step : steps)
    {
        // Compares with the count before the step, since creating the image and the earlier steps
        // may have registered already.
        int before = requests.graphicRegistrations;
        step.set();
        EXPECT_EQ(requests.graphicRegistrations - before, step.registrations) << step.what;
    }
}
} // namespace
} // namespace NuvroEngine::UI
