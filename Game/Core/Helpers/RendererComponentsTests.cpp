// The renderer components over the rendering fakes and the engine's own frustum test:
// bounds against a camera's box, the sorting setter's kept material, the texture variant
// swapper's names and its removal, and the view-filling scale with its factors.

#include "Game/Core/Helpers/RendererComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::CameraFitScaler;
using Game::Core::RendererVisibility;
using Game::Core::TextureVariantSwapper;
using NuvroEngine::Bounds;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class RendererComponentsTest : public Game::Core::RenderingTest
{
protected:
    void TearDown() override
    {
        // The platform suffix is static state, so one set by a test would otherwise still hold in
        // the next.
        Sprite2D::ResetStatics();
        RenderingTest::TearDown();
    }
};

TEST_F(RendererComponentsTest, BoundsThatOnlyTouchTheFrustumAreVisible)
{
    // The camera shows the cube from -1 to 1.
    Ref<NuvroEngine::Camera> camera = m_Rendering->AddCamera({}, {0, 0, -10});
    struct Case
    {
        Vector3 center;
        Vector3 extents;
        bool visible;
    };
    // A box spans its center plus and minus its extents. Center 2 with extent 1 covers 1 to 3 and
    // meets the right plane at exactly 1, while 2.01 starts at 1.01 and misses it. The last box
    // covers 4.5 to 5.5 in depth, past the far side at 1.
    const Case cases[] = {
        {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, true},  // inside
        {{1.5f, 0, 0}, {1, 1, 1}, true},        // partly inside
        {{2, 0, 0}, {1, 1, 1}, true},           // touching the right plane
        {{2, 2, 0}, {1, 1, 1}, true},           // touching an edge
        {{2.01f, 0, 0}, {1, 1, 1}, false},      // just outside
        {{0, 0, 5}, {0.5f, 0.5f, 0.5f}, false}, // beyond the far plane
    };
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::Renderer> renderer = m_Rendering->NewRenderer(Bounds{c.center, c.extents});
        EXPECT_EQ(c.visible, RendererVisibility::IsVisibleFrom(renderer, camera)) << c.center.x << ", " << c.center.y << ", " << c.center.z;
    }
}

TEST_F(RendererComponentsTest, TheSortingSetterAppliesItsLayerAndPutsBackTheMaterialItKept)
{
    Ref<NuvroEngine::Renderer> renderer = m_Rendering->NewRenderer({});
    Ref<NuvroEngine::Material> original = m_Rendering->NewMaterial(nullptr);
    m_Rendering->Renderer(renderer.Get()).material = original;
    Ref<NuvroEngine::GameObject> holder = Make("sorted");
    // Kept inactive so that Awake waits until the fields below are filled in. The constructor has
    // already run, which is why the default layer can be checked first.
    holder->SetActive(false);
    Ref<Game::Core::SortingLayerSetter> setter = holder->AddComponent<Game::Core::SortingLayerSetter>();
    EXPECT_EQ(Game::Core::SortingLayerSetter::kDefaultSortingLayer, setter->sortingLayerName->ToUtf8());
    setter->targetRenderer = renderer;
    setter->sortingLayerName = System::String::New("Effects");
    setter->sortingOrder = 4;
    // Activation runs Awake at once, so the results are checked without a frame of the loop.
    holder->SetActive(true);
    EXPECT_EQ("Effects", m_Rendering->Renderer(renderer.Get()).sortingLayerName);
    EXPECT_EQ(4, m_Rendering->Renderer(renderer.Get()).sortingOrder);
    EXPECT_EQ(original.Get(), setter->savedMaterial.Get());

    // Puts a different material on the renderer, so that restoring has something to undo.
    m_Rendering->Renderer(renderer.Get()).material = m_Rendering->NewMaterial(nullptr);
    setter->RestoreMaterial();
    // Compared by pointer: the very same material has to come back, not one with equal contents.
    EXPECT_EQ(original.Get(), m_Rendering->Renderer(renderer.Get()).material.Get());
}

TEST_F(RendererComponentsTest, TheVariantNameReplacesEveryOccurrenceOfTheLastTwoCharacters)
{
    struct Case
    {
        const char* name;
        const char* tag;
        const char* variant;
    };
    // The second row has the ending twice. In "aaa" the ending "aa" matches at 0 and the search
    // goes on at 2, which leaves one "a" over. A single character has no two-character ending and
    // stays as it is.
    const Case cases[] = {
        {"hills_1x", "@2x", "hills_@2x"},
        {"bg1x_sky1x", "@2x", "bg@2x_sky@2x"},
        {"aaa", "@4x", "@4xa"},
        {"x", "@2x", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.variant, TextureVariantSwapper::VariantName(c.name, c.tag)) << c.name;
}

TEST_F(RendererComponentsTest, TheSwapperKeepsALoadedVariantAndRemovesItselfOtherwise)
{
    // Decides which suffix ApplyVariant asks for in the rows below; TearDown resets it.
    Sprite2D::SetPlatformSuffix("@2x");
    struct Case
    {
        const char* what;
        const char* textureName; // none: no material
        const char* variantPath; // none: no variant in the resources
        bool swapped;
    };
    // The rows take different ways through SwapTexture: the return for a name that already has the
    // suffix, a full swap, a load that finds nothing, and the return for a missing material.
    const Case cases[] = {
        {"already the current variant", "hills@2x", nullptr, false},
        {"a variant in the resources", "bg1x_sky1x", "TextureVariants/bg@2x_sky@2x", true},
        {"no variant", "clouds_1x", nullptr, false},
        {"no material", nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<NuvroEngine::Renderer> renderer = m_Rendering->NewRenderer({});
        Ref<NuvroEngine::Texture> previous;
        if (c.textureName != nullptr)
        {
            previous = m_Rendering->NewTexture(c.textureName);
            m_Rendering->Renderer(renderer.Get()).material = m_Rendering->NewMaterial(previous);
        }
        Ref<NuvroEngine::Texture> variant;
        if (c.variantPath != nullptr)
        {
            // The texture's own name plays no part in the lookup, which goes by the path it is
            // added under.
            variant = m_Rendering->NewTexture("variant");
            m_Rendering->AddResource(c.variantPath, variant);
        }
        // The fake collects loads across the rows, so each row compares with the count before it.
        const size_t loadsBefore = m_Rendering->ResourceLoads().size();
        Ref<NuvroEngine::GameObject> holder = Make("swapped");
        // Inactive until the renderer is assigned, so that the component starts with the renderer
        // of this row.
        holder->SetActive(false);
        Ref<TextureVariantSwapper> swapper = holder->AddComponent<TextureVariantSwapper>();
        swapper->targetRenderer = renderer;
        holder->SetActive(true);
        // Two frames give room for Start and for the removal it may ask for.
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);

        // The reference is still held here, so this comparison is what tells a destroyed component
        // from a living one.
        EXPECT_EQ(c.swapped, swapper != nullptr) << "a swapper that loaded nothing removes itself";
        // Without a texture name there is no texture to compare, and the std::string built from
        // the name further down needs a non-null pointer.
        if (c.textureName == nullptr)
            continue;
        Ref<NuvroEngine::Material> material = m_Rendering->Renderer(renderer.Get()).material;
        if (c.swapped)
        {
            EXPECT_EQ(variant.Get(), m_Rendering->Material(material.Get()).mainTexture.Get());
            EXPECT_EQ(variant.Get(), swapper->loadedTexture.Get());
            // A single row swaps, so the list holds that row's previous texture and nothing from
            // the rows before it.
            EXPECT_EQ((std::vector<const ScriptRuntime::Object*>{previous.Get()}), m_Rendering->Unloaded());
        }
        else
        {
            EXPECT_EQ(previous.Get(), m_Rendering->Material(material.Get()).mainTexture.Get()) << "the renderer is left alone";
        }
        // A name that already has the suffix returns before the load. The other rows that get here
        // ask once, whether or not the variant exists.
        const bool alreadyCurrent = std::string(c.textureName).find("@2x") != std::string::npos;
        EXPECT_EQ(alreadyCurrent ? loadsBefore : loadsBefore + 1, m_Rendering->ResourceLoads().size());
    }
}

TEST_F(RendererComponentsTest, TheScalerFillsTheViewWithTheFactorsOfItsAspect)
{
    // Ten units in front of a 60° camera: the view is 2 tan(30°) 10 high, and twice as
    // wide on a 2000 by 1000 screen.
    m_Rendering->SetScreen(2000, 1000);
    // About 11.55 units high and, at the screen's ratio of 2, about 23.09 wide.
    const float viewHeight = 2.0f * std::tan(60.0f * 0.5f * 0.017453292f) * 10.0f;
    const float viewWidth = viewHeight * 2.0f;
    struct Case
    {
        // Set apart from the screen's ratio, which stays 2 in all rows: it selects the factors but
        // does not change the expected view width.
        float aspect;
        float altWidth;
        float altHeight;
        int32_t facing;
        float expectedX;
        float expectedY;
    };
    // 1.33 and 0.75 lie on the limits and keep the normal factors; 1.34 and 0.74 lie outside and
    // take the alternatives. An alternative of 0.0001 is not above the threshold, so that row
    // falls back. Facing 0 leaves x positive and -3 turns it negative.
    const Case cases[] = {
        {1.33f, 0.002f, 0.003f, 1, viewWidth * 0.0013f, viewHeight * 0.0013f},
        {1.34f, 0.002f, 0.003f, 1, viewWidth * 0.002f, viewHeight * 0.003f},
        {0.74f, 0.002f, 0.003f, 0, viewWidth * 0.002f, viewHeight * 0.003f},
        {0.74f, 0.0001f, 0.0f, 1, viewWidth * 0.0013f, viewHeight * 0.0013f},
        {0.75f, 0.002f, 0.003f, -3, -viewWidth * 0.0013f, viewHeight * 0.0013f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.aspect);
        Game::Core::FakeRenderingCalls::CameraState state;
        state.fieldOfView = 60.0f;
        state.aspect = c.aspect;
        Ref<NuvroEngine::Camera> camera = m_Rendering->AddCamera(state, {0, 0, -10});
        Ref<NuvroEngine::GameObject> holder = Make("backdrop");
        Ref<CameraFitScaler> scaler = holder->AddComponent<CameraFitScaler>();
        EXPECT_FLOAT_EQ(0.0013f, scaler->widthFactor);
        EXPECT_FLOAT_EQ(0.0013f, scaler->heightFactor);
        // Assigned by hand, and Rescale is called directly, so neither the camera search nor a
        // frame takes part.
        scaler->fitCamera = camera;
        scaler->altWidthFactor = c.altWidth;
        scaler->altHeightFactor = c.altHeight;
        scaler->SetFacing(c.facing);
        scaler->Rescale();
        const Vector3 scale = holder->transform()->localScale();
        EXPECT_FLOAT_EQ(c.expectedX, scale.x);
        EXPECT_FLOAT_EQ(c.expectedY, scale.y);
        EXPECT_FLOAT_EQ(1.0f, scale.z);
    }
}

TEST_F(RendererComponentsTest, TheScalerTakesTheFirstCameraOfItsLayerAndWithoutOneLeavesTheScale)
{
    // The scaler goes from the layer's number to its name and from there to a mask, so the layer
    // needs a name for the search to work.
    m_Rendering->NameLayer("Backdrop", 8);
    Game::Core::FakeRenderingCalls::CameraState other;
    other.cullingMask = 1 << 3;
    Game::Core::FakeRenderingCalls::CameraState backdrop;
    // Bit 8 among others, which shows that sharing one bit is enough and the masks need not be
    // equal.
    backdrop.cullingMask = (1 << 8) | 1;
    m_Rendering->AddCamera(other, {0, 0, -10});
    // The first camera added does not draw layer 8, and the third matches as well, so the result
    // depends on the order.
    Ref<NuvroEngine::Camera> expected = m_Rendering->AddCamera(backdrop, {0, 0, -10});
    m_Rendering->AddCamera(backdrop, {0, 0, -10});

    Ref<NuvroEngine::GameObject> shown = Make("shown");
    shown->set_layer(8);
    Ref<CameraFitScaler> found = shown->AddComponent<CameraFitScaler>();
    m_Loop.Frame(0.1);
    EXPECT_EQ(expected.Get(), found->fitCamera.Get());
    EXPECT_NE(1.0f, shown->transform()->localScale().x);

    Ref<NuvroEngine::GameObject> unseen = Make("unseen");
    // None of the three cameras has bit 5 in its mask.
    unseen->set_layer(5);
    Ref<CameraFitScaler> lonely = unseen->AddComponent<CameraFitScaler>();
    // Three different values, none of them 1, so a write to one axis would show, even the fixed z
    // of 1.
    unseen->transform()->set_localScale({2, 3, 4});
    m_Loop.Frame(0.1);
    EXPECT_EQ(nullptr, lonely->fitCamera.Get());
    EXPECT_EQ((Vector3{2, 3, 4}), unseen->transform()->localScale());
}
} // namespace
