// The mip streaming over renderers in the scene: their records and texture references,
// the mip choice as a job, the requests it leads to and the restore after the budget
// goes to 0. Run with 0 and 3 job workers.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Lighting/TestLightmapSettings.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include <map>
#include "Runtime/Shaders/TextureStreamingData.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// The streamed uploads asked for: which texture, how many top mips left out; a ticket is
// finished once the test says so.
struct StreamedUploads
{
    std::vector<std::pair<const Texture*, int>> asked;
    bool finished = false;
    int record = 0;
};
StreamedUploads s_Uploads;

// What the mesh module answers: the renderers draw a mesh with both UV sets.
StreamingRendererMesh s_TestMesh;
bool TestMeshQuery(Renderer&, StreamingRendererMesh& out)
{
    out = s_TestMesh;
    return true;
}

// What the material class answers: each test material's texture properties in stored
// order, by a made-up material ID.
std::map<int32_t, std::vector<StreamingMaterialTexture>> s_TestMaterials;
bool TestMaterialTextures(int32_t materialID, std::vector<StreamingMaterialTexture>& out)
{
    auto found = s_TestMaterials.find(materialID);
    if (found == s_TestMaterials.end())
        return false;
    out = found->second;
    return true;
}

class TestLightmapSource : public LightmapSettingsSource
{
public:
    LightmapSettings* GetActive() override { return &settings; }
    LightmapSettings* FindAmongObjects(const int32_t*, size_t) override { return nullptr; }
    LightmapSettings* FindForScene(int32_t) override { return nullptr; }
    TestLightmapSettings settings;
};

class TextureStreamingRendererTest : public GameObjectTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterLineRendererClass();
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        SetGfxDevice(&m_Device);
        SetRendererScene(&m_Scene);
        SetLightmapSettingsSource(&m_Lightmaps);
        SetStreamingRendererMeshQuery(&TestMeshQuery);
        s_TestMaterials.clear();
        m_PreviousMaterialQuery = StreamingMaterialTextures();
        StreamingMaterialTextures() = &TestMaterialTextures;
        s_TestMesh = StreamingRendererMesh();
        s_TestMesh.hasUV0 = s_TestMesh.hasUV1 = true;
        s_Uploads = StreamedUploads();
        Texture::AsyncUploadFunctions uploads;
        uploads.queue = [](Texture& texture, int mipsToSkip, int, AsyncUploadTicket& ticket) {
            s_Uploads.asked.push_back({&texture, mipsToSkip});
            ticket.record = reinterpret_cast<AsyncUploadRecord*>(&s_Uploads.record);
            return true;
        };
        uploads.isFinished = [](const AsyncUploadTicket&) { return s_Uploads.finished; };
        Texture::SetAsyncUploadFunctions(uploads);

        m_Quality = NewObject<QualitySettings>();
        m_Quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, m_Quality);
        QualitySetting& level = m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
        level.streamingMipmapsMaxLevelReduction = 3;
        level.streamingMipmapsMaxFileIORequests = 8;

        GetTextureStreamingData() = TextureStreamingData();
        GetTextureStreamingData().supported = true;
        if (GetTextureStreamingManager() == nullptr)
            Texture2D::InitializeClass();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        for (Object* object : m_Objects)
            Object::DestroyPersistentAware(object);
        SetManagerInContext(kQualitySettings, nullptr);
        Object::DestroyPersistentAware(m_Quality);
        GameObjectTest::TearDown();
        Texture::SetAsyncUploadFunctions(Texture::AsyncUploadFunctions());
        SetStreamingRendererMeshQuery(nullptr);
        StreamingMaterialTextures() = m_PreviousMaterialQuery;
        SetLightmapSettingsSource(nullptr);
        SetRendererScene(nullptr);
        SetGfxDevice(nullptr);
        GetTextureStreamingData() = TextureStreamingData();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    TextureStreamingManager& Streaming() { return *GetTextureStreamingManager(); }
    void StartStreaming(uint64_t budget = 64u << 20)
    {
        Streaming().SetActive(true);
        Streaming().SetMemoryBudget(budget);
    }

    // A 64x64 texture with its chain (a count past the chain gives the full chain) and CPU pixels, read from a resource file.
    Texture2D* MakeTexture(bool streamed, int mipCount = 100, int priority = 0)
    {
        Texture2D* texture = NewObject<Texture2D>();
        texture->ResetToDefaults();
        texture->SetStreamingMipmaps(streamed);
        texture->SetStreamingMipmapsPriority(priority);
        EXPECT_TRUE(texture->InitializeStorage(64, 64, kTexFormatRGBA32, mipCount == 1 ? 0u : uint32_t(kTex2DCreateMips), 1, mipCount));
        texture->GetStreamData().path = "textures.resS";
        m_Objects.push_back(texture);
        Streaming().AddTexture(*texture);
        return texture;
    }
    // A material with these textures and scales, in stored order.
    int32_t MakeMaterial(std::initializer_list<std::pair<Texture2D*, Vector2f>> textures)
    {
        const int32_t id = 900000 + int32_t(s_TestMaterials.size());
        std::vector<StreamingMaterialTexture>& list = s_TestMaterials[id];
        for (const auto& t : textures)
            list.push_back(StreamingMaterialTexture{t.first != nullptr ? t.first->GetInstanceID() : 0, t.second.x, t.second.y});
        return id;
    }
    LineRenderer* MakeRenderer(int32_t material, const Vector3f& position = Vector3f(0, 0, 0), const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject("textured");
        TransformOf(gameObject)->SetLocalPosition(position);
        TransformOf(gameObject)->SetLocalScale(scale);
        LineRenderer* renderer = Add<LineRenderer>(gameObject);
        renderer->ResetToDefaults();
        if (material != 0)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialID(material, 0);
        }
        gameObject->Activate();
        return renderer;
    }
    // One frame: a view at the position (60 degrees, 1024 rows), then the update.
    void Frame(const Vector3f& viewPosition)
    {
        StreamingView view;
        view.positionX = viewPosition.x;
        view.positionY = viewPosition.y;
        view.positionZ = viewPosition.z;
        view.fieldOfView = 60.0f;
        view.height = 1024;
        GetTextureStreamingData().AddView(view);
        Streaming().Update();
    }

    RecordingGfxDevice m_Device;
    TestRendererScene m_Scene;
    TestLightmapSource m_Lightmaps;
    ScopedTransformDispatches m_Dispatches;
    QualitySettings* m_Quality = nullptr;
    std::vector<Object*> m_Objects;
    StreamingMaterialTexturesQuery m_PreviousMaterialQuery = nullptr;
};
} // namespace

TEST_P(TextureStreamingRendererTest, TexturesWithoutTheirFlagAMipChainOrPixelsAreCountedAsNotStreamedAtMipZero)
{
    StartStreaming();
    Texture2D* streamed = MakeTexture(true);
    Texture2D* unflagged = MakeTexture(false);
    Texture2D* oneMip = MakeTexture(true, 1);
    EXPECT_GE(streamed->GetStreamingIndex(), 0);
    for (Texture2D* plain : {unflagged, oneMip})
    {
        EXPECT_EQ(plain->GetStreamingIndex(), Texture2D::kNonStreamedSlot);
        EXPECT_EQ(Streaming().GetLoadedMipLevel(*plain), 0);
    }
    EXPECT_EQ(Streaming().GetStreamedTextureCount(), 1);
    EXPECT_EQ(Streaming().GetNonStreamedMemory(), uint64_t(unflagged->GetCompleteImageSize()) + uint64_t(oneMip->GetCompleteImageSize()));
}

TEST_P(TextureStreamingRendererTest, RecordsReferenceTheStreamedTexturesOfMaterialsAndLightmapsWeightedByScaleAndTransform)
{
    StartStreaming();
    Texture2D* albedo = MakeTexture(true);
    Texture2D* detail = MakeTexture(true);
    Texture2D* plain = MakeTexture(false);
    Texture2D* lightmap = MakeTexture(true);
    Texture2D* direction = MakeTexture(true);
    m_Lightmaps.settings.lightmapCount = 1;
    m_Lightmaps.settings.lightmapTextures = {{lightmap->GetInstanceID(), direction->GetInstanceID()}};
    s_TestMesh.metric[0] = 3.0f;
    s_TestMesh.metric[1] = 5.0f;
    // In the material's stored order; the texture that is not streamed gives no reference.
    const int32_t material = MakeMaterial({{detail, Vector2f(0, 0)}, {plain, Vector2f(1, 1)}, {albedo, Vector2f(2, 1)}});
    LineRenderer* renderer = MakeRenderer(material, Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    renderer->SetLightmapIndex(0, 0);
    const float tiling[4] = {0.5f, 0.5f, 0, 0};
    renderer->SetLightmapTilingOffset(tiling, 0);

    ASSERT_EQ(Streaming().GetRendererStreamingIndex(*renderer), 0);
    EXPECT_TRUE(Streaming().GetRendererReferences(0).empty());  // gathered with its batch
    Frame(Vector3f(0, 0, 0));
    const std::vector<StreamingTextureRef>& refs = Streaming().GetRendererReferences(0);
    ASSERT_EQ(refs.size(), 4u);
    struct Expected
    {
        Texture2D* texture;
        float metric;
    };
    // metric = mesh metric x axis lengths (2 x 1 x 1) / scale area; an empty scale gives 1.
    const Expected expected[] = {{detail, 1.0f}, {albedo, 3.0f}, {lightmap, 40.0f}, {direction, 40.0f}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(refs[i].entry, expected[i].texture->GetStreamingIndex()) << i;
        EXPECT_FLOAT_EQ(refs[i].metric, expected[i].metric) << i;
    }

    // Without UV0 the materials give nothing; a lightmap index past the list gives none.
    s_TestMesh.hasUV0 = false;
    GetTextureStreamingData().RefreshRendererTextures(renderer->GetInstanceID());
    Frame(Vector3f(0, 0, 0));
    EXPECT_EQ(Streaming().GetRendererReferences(0).size(), 2u);
    renderer->SetLightmapIndex(1, 0);
    GetTextureStreamingData().RefreshRendererTextures(renderer->GetInstanceID());
    Frame(Vector3f(0, 0, 0));
    EXPECT_TRUE(Streaming().GetRendererReferences(0).empty());
}

TEST_P(TextureStreamingRendererTest, ALeavingRendererGivesItsIndexToTheLastAndADestroyedOneIsForgotten)
{
    StartStreaming();
    LineRenderer* first = MakeRenderer(0);
    LineRenderer* second = MakeRenderer(0);
    LineRenderer* last = MakeRenderer(0);
    EXPECT_EQ(Streaming().GetRendererCount(), 3);
    first->SetEnabled(false);
    EXPECT_EQ(Streaming().GetRendererStreamingIndex(*first), -1);
    EXPECT_EQ(Streaming().GetRendererStreamingIndex(*last), 0);
    EXPECT_EQ(Streaming().GetRendererStreamingIndex(*second), 1);
    first->SetEnabled(true);
    EXPECT_EQ(Streaming().GetRendererStreamingIndex(*first), 2);
    DestroyGameObject(second->GetGameObject());
    EXPECT_EQ(Streaming().GetRendererCount(), 2);
    EXPECT_EQ(Streaming().GetRendererStreamingIndex(*first), 1);
    first->SetEnabled(false);
    EXPECT_FALSE(Streaming().RemoveRenderer(*first));  // it left with its record
}

TEST_P(TextureStreamingRendererTest, RenderersBeforeTheFirstActivationJoinWithItAndBatchesGoRound)
{
    std::vector<LineRenderer*> renderers;
    const int32_t material = MakeMaterial({});
    for (int i = 0; i < 1300; ++i)
        renderers.push_back(MakeRenderer(material));
    EXPECT_EQ(Streaming().GetRendererCount(), 0);  // not activated yet
    StartStreaming();
    MakeTexture(true);
    EXPECT_EQ(Streaming().GetRendererCount(), 1300);
    Streaming().SetRenderersPerFrame(512);
    std::vector<int> batches;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(Vector3f(0, 0, 0));
        batches.push_back(Streaming().GetLastJobBatch());
    }
    EXPECT_EQ(batches, (std::vector<int>{0, 1, 2, 0}));
}

TEST_P(TextureStreamingRendererTest, WithoutRenderersOrTexturesNoChoiceRuns)
{
    StartStreaming();
    MakeTexture(true);
    Frame(Vector3f(0, 0, 0));
    EXPECT_EQ(Streaming().GetLastJobBatch(), -1);
}

TEST_P(TextureStreamingRendererTest, TheChoiceAsksTexturesForTheirMipsAndABudgetOfZeroRestoresThem)
{
    // 64x64 RGBA32 takes 21852 bytes with its chain (levels past the chain count one
    // texel each), 348 from mip 3 on: a budget of 1000 bytes holds it only from mip 3 on,
    // a large one whole. Registered by the activation, before the budget, it starts whole.
    const uint64_t tight = 1000, large = 64u << 20;
    Texture2D* texture = MakeTexture(true);
    StartStreaming(tight);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*texture), 0);
    // One registered while streaming runs starts without the most the level lets go; no
    // renderer uses it, so it stays so.
    Texture2D* unused = MakeTexture(true);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*unused), 3);
    MakeRenderer(MakeMaterial({{texture, Vector2f(1, 1)}}));
    const Vector3f far(10000, 0, 0), inside(0, 0, 0);

    Frame(far);  // gathers the references and starts the choice
    EXPECT_TRUE(s_Uploads.asked.empty());
    Frame(far);  // far away: the most the quality level lets go, 3, which the budget needs
    EXPECT_EQ(Streaming().GetTargetMips(*texture), std::make_pair(3, 3));
    ASSERT_EQ(s_Uploads.asked.size(), 1u);
    EXPECT_EQ(s_Uploads.asked[0], std::make_pair(static_cast<const Texture*>(texture), 3));
    EXPECT_EQ(Streaming().GetRequestedMipLevel(*texture), 3);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*texture), 0);
    Frame(far);  // still loading: asked once only
    EXPECT_EQ(s_Uploads.asked.size(), 1u);
    EXPECT_EQ(Streaming().GetPendingLoadCount(), 1);
    s_Uploads.finished = true;
    Frame(far);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*texture), 3);
    EXPECT_EQ(Streaming().GetPendingLoadCount(), 0);

    // Inside the bounds with room in the budget the full chain is loaded again.
    Streaming().SetMemoryBudget(large);
    Frame(inside);
    Frame(inside);
    ASSERT_EQ(s_Uploads.asked.size(), 2u);
    EXPECT_EQ(s_Uploads.asked[1].second, 0);
    Frame(inside);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*texture), 0);

    // Far away within the small budget again, then the budget goes: each reduced texture
    // is asked, once, for the master-limit mip and the restore ends when they are loaded.
    Streaming().SetMemoryBudget(tight);
    for (int i = 0; i < 3; ++i)
        Frame(far);
    ASSERT_EQ(Streaming().GetLoadedMipLevel(*texture), 3);
    const size_t before = s_Uploads.asked.size();
    Streaming().SetMemoryBudget(0);
    EXPECT_TRUE(Streaming().IsRestorePending());
    EXPECT_EQ(Streaming().GetTargetMips(*texture), std::make_pair(0, 0));
    Frame(far);
    ASSERT_EQ(s_Uploads.asked.size(), before + 2);
    for (size_t i = before; i < before + 2; ++i)
        EXPECT_EQ(s_Uploads.asked[i].second, 0);
    EXPECT_NE(s_Uploads.asked[before].first, s_Uploads.asked[before + 1].first);
    Frame(far);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*texture), 0);
    EXPECT_EQ(Streaming().GetLoadedMipLevel(*unused), 0);
    EXPECT_FALSE(Streaming().IsRestorePending());
    Frame(far);
    EXPECT_EQ(s_Uploads.asked.size(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Workers, TextureStreamingRendererTest, testing::Values(0, 3));
