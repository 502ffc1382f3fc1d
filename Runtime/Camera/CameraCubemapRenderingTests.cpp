#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/FakeRenderBufferManager.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
struct FaceRender
{
    int targetWidth;
    Matrix4x4f view;
    const Texture* target;
};
std::vector<FaceRender> s_FaceRenders;

class CameraCubemapTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterTexture2DClass();
        RegisterCubemapClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        s_FaceRenders.clear();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = caps.maxTextureSize = 1024;
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        GetCameraRenderHooks().preRender = [](Camera& camera) {
            Texture* target = camera.GetCurrentTargetTexture();
            s_FaceRenders.push_back(FaceRender{target != nullptr ? target->GetDataWidth() : 0, camera.GetWorldToCameraMatrix(), target});
        };
        camera = MakeRenderCamera();
        camera->GetGameObject()->SetActive(true);
        camera->SetFov(50.0f);
        camera->SetRenderingPath(kRenderPathLegacyDeferred);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (Object* object : made)
            Object::DestroyPersistentAware(object);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    RenderTexture* MakeRenderTexture(int dimension, int size, int antiAliasing = 1)
    {
        RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
        texture->ResetToDefaults();
        RenderTextureDesc desc;
        desc.width = desc.height = size;
        desc.dimension = dimension;
        desc.antiAliasing = antiAliasing;
        texture->SetRenderTextureDescriptor(desc);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        made.push_back(texture);
        return texture;
    }
    Cubemap* MakeCubemap(TextureFormat format, bool readable, int size = 8)
    {
        Cubemap* cubemap = NewObject<Cubemap>(kMemTexture);
        cubemap->ResetToDefaults();
        cubemap->InitializeStorage(size, size, format, 0);
        cubemap->SetIsReadable(readable);
        made.push_back(cubemap);
        return cubemap;
    }
    void ExpectCameraRestored() const
    {
        EXPECT_FLOAT_EQ(camera->GetFov(), 50.0f);
        EXPECT_TRUE(camera->GetImplicitAspect());
        EXPECT_EQ(camera->GetRenderingPath(), kRenderPathLegacyDeferred);
        EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    }

    FakeRenderBufferManager pool;
    Camera* camera = nullptr;
    std::vector<Object*> made;
};

TEST_F(CameraCubemapTest, TexturesItCannotRenderIntoFailWithTheirError)
{
    struct Case
    {
        const char* what;
        Texture* texture;
        const char* error;
    };
    const Case cases[] = {
        {"none", nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Main Camera'."},
        {"2D render texture", MakeRenderTexture(2, 16), "Render texture must be a cubemap for camera with name 'Main Camera'"},
        {"unreadable cubemap", MakeCubemap(4, false), "Unable to render to cubemap for camera with name 'Main Camera'. Make sure it's marked as 'Readable'."},
        {"alpha cubemap", MakeCubemap(1, true),
         "Unsupported texture format while rendering to cubemap for camera with name 'Main Camera'. Needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf."},
        // Faces of no size: the pool has no temporary texture to give.
        {"empty cubemap", MakeCubemap(4, true, 0), "Error while rendering to cubemap for camera with name 'Main Camera'. Failed to get temporary render texture."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(camera->RenderToCubemap(c.texture, 63)) << c.what;
        EXPECT_EQ(log.Count(c.error), 1) << c.what;
        EXPECT_TRUE(s_FaceRenders.empty()) << c.what;
    }
}

TEST_F(CameraCubemapTest, AnEmptyFaceMaskSucceedsAndLeavesTheCameraAsItWas)
{
    EXPECT_TRUE(camera->RenderToCubemap(MakeRenderTexture(4, 16), 0));
    EXPECT_TRUE(s_FaceRenders.empty());
    ExpectCameraRestored();
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

TEST_F(CameraCubemapTest, EachFaceOfTheMaskRendersWithItsRotationAtTheSupersampledSize)
{
    struct Case
    {
        int supersampling;
        int faceMask;
        std::vector<int> faces;
    };
    const Case cases[] = {{1, 63, {0, 1, 2, 3, 4, 5}}, {2, 0x21, {0, 5}}};
    for (const Case& c : cases)
    {
        s_FaceRenders.clear();
        RenderTexture* cube = MakeRenderTexture(4, 16);
        ASSERT_TRUE(camera->RenderToCubemap(cube, c.faceMask, nullptr, nullptr, c.supersampling));
        ASSERT_EQ(s_FaceRenders.size(), c.faces.size()) << c.supersampling;
        Matrix4x4f translation{Matrix4x4f::IdentityTag()};
        translation.SetTranslate(-camera->GetPosition());
        for (size_t i = 0; i < c.faces.size(); ++i)
        {
            EXPECT_EQ(s_FaceRenders[i].targetWidth, 16 * c.supersampling) << c.supersampling;
            Matrix4x4f expected;
            MultiplyMatrices4x4(GetCubemapFaceViewRotation(c.faces[i]), translation, expected);
            for (int e = 0; e < 16; ++e)
                EXPECT_FLOAT_EQ(s_FaceRenders[i].view.GetPtr()[e], expected.GetPtr()[e]) << "face " << c.faces[i];
        }
        ExpectCameraRestored();
        EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
    }
    // The +x face looks along +x: its view maps +x in front of the camera (negative z).
    const Vector3f ahead = GetCubemapFaceViewRotation(0).MultiplyPoint3(Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(ahead.z, -1.0f);
}

// A cube render texture drawn over whole lets its old contents go first (colour and depth);
// one drawn in part keeps them, since the faces left out are not drawn again. A cubemap's
// contents are its pixels and are never discarded.
TEST_F(CameraCubemapTest, ACubeRenderTextureDrawnWholeLetsItsOldContentsGo)
{
    struct Case
    {
        bool cubemap;
        int faceMask;
        int discards;
    };
    const Case cases[] = {{false, 63, 2}, {false, 0x3E, 0}, {false, 0x7F, 2}, {true, 63, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.cubemap ? "cubemap" : "render texture") << " mask " << c.faceMask);
        Texture* target = nullptr;
        if (c.cubemap)
            target = MakeCubemap(kTexFormatRGBA32, true);
        else
        {
            RenderTexture* cube = MakeRenderTexture(4, 8);
            ASSERT_TRUE(cube->Create());
            target = cube;
        }
        const int before = device.CountCalls("DiscardContents");
        ASSERT_TRUE(camera->RenderToCubemap(target, c.faceMask, nullptr, nullptr, 1));
        EXPECT_EQ(device.CountCalls("DiscardContents") - before, c.discards);
    }
}

// What a copy blit did: its source and destination, the material (0 for the plain copy
// blit), and the target and cube face it drew into. A blit binds the destination at its
// own face (none for the plain copy blit) when asked to or when the bound render texture
// is multisampled, and otherwise draws into whatever is bound.
struct CopyBlit
{
    const Texture* source;
    const RenderTexture* destination;
    int32_t material;
    const RenderTexture* drawnInto;
    int drawnFace;
};
std::vector<CopyBlit> s_CopyBlits;
RecordingGfxDevice* s_BlitDevice = nullptr;
constexpr int32_t kCopyMaterial = 501;
constexpr int32_t kDepthCopyMaterial = 502;

void RecordBlit(Texture* source, RenderTexture* destination, int32_t material, uint32_t flags, int face)
{
    const RenderTexture* bound = RenderTexture::GetActive();
    const bool bindsDestination = (flags & kBlitSetRenderTarget) != 0 || (bound != nullptr && bound->GetAntiAliasing() > 1);
    s_CopyBlits.push_back(CopyBlit{source, destination, material, bindsDestination ? destination : bound,
                                   bindsDestination ? face : s_BlitDevice->GetLastRenderTargetSetup().cubemapFace});
}
bool RecordCopyBlit(Texture* source, RenderTexture* destination, int, const Vector2f&, const Vector2f&, uint32_t flags)
{
    RecordBlit(source, destination, 0, flags, -1);
    return true;
}
bool RecordMaterialBlit(Texture* source, RenderTexture* destination, int, int32_t material, int, uint32_t flags, int face, const Vector2f&,
                        const Vector2f&, const char*)
{
    RecordBlit(source, destination, material, flags, face);
    return true;
}
// Installs the recording blits, drawing through the test's device, for the scope's life;
// the engine's blits come back at its end, and the device reads nothing back any more.
class RecordingBlitScope
{
public:
    explicit RecordingBlitScope(RecordingGfxDevice& device) : m_Device(device), m_Saved(GetGraphicsBlitFunctions())
    {
        GraphicsBlitFunctions blits;
        blits.blitTexture = &RecordCopyBlit;
        blits.blitWithMaterial = &RecordMaterialBlit;
        blits.getCopyMaterial = [](bool depthSource) { return depthSource ? kDepthCopyMaterial : kCopyMaterial; };
        SetGraphicsBlitFunctions(blits);
        s_BlitDevice = &device;
    }
    ~RecordingBlitScope()
    {
        m_Device.onReadback = nullptr;
        SetGraphicsBlitFunctions(m_Saved);
        s_BlitDevice = nullptr;
    }
    RecordingBlitScope(const RecordingBlitScope&) = delete;
    RecordingBlitScope& operator=(const RecordingBlitScope&) = delete;

private:
    RecordingGfxDevice& m_Device;
    GraphicsBlitFunctions m_Saved;
};

// A face read back into a cubemap: the target it was read from and the rectangle.
struct FaceReadback
{
    const RenderTexture* from;
    int left, bottom, width, height;
};

// Supersampled faces come back to the face size: into a cubemap each face's large render
// is blitted into a texture of the face size, which is then read into the face; into a cube
// render texture it is copied straight into its face, which stays bound for the copy also
// when the cube is anti-aliased. Without supersampling a cubemap reads the face's render
// itself.
TEST_F(CameraCubemapTest, SupersampledFacesAreDownsampledIntoTheFace)
{
    const RecordingBlitScope blits(device);
    std::vector<FaceReadback> readbacks;
    device.onReadback = [&readbacks](ImageReference&, int left, int bottom, int width, int height, int, int) {
        readbacks.push_back(FaceReadback{RenderTexture::GetActive(), left, bottom, width, height});
        return true;
    };

    struct Case
    {
        const char* what;
        bool cubemap;
        int supersampling;
        int antiAliasing;
    };
    const Case cases[] = {
        {"cubemap, supersampled", true, 2, 1},
        {"cubemap", true, 1, 1},
        {"cube render texture, supersampled", false, 2, 1},
        {"anti-aliased cube render texture", false, 1, 2},
        {"anti-aliased cube render texture, supersampled", false, 2, 4},
    };
    const int faces[] = {0, 5};
    constexpr int kFaceSize = 8;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_FaceRenders.clear();
        s_CopyBlits.clear();
        readbacks.clear();
        Texture* texture = c.cubemap ? static_cast<Texture*>(MakeCubemap(4, true, kFaceSize)) : MakeRenderTexture(4, kFaceSize, c.antiAliasing);
        ASSERT_TRUE(camera->RenderToCubemap(texture, 0x21, nullptr, nullptr, c.supersampling));
        ASSERT_EQ(s_FaceRenders.size(), 2u);
        const bool downsampled = c.supersampling >= 2;
        ASSERT_EQ(s_CopyBlits.size(), c.cubemap && !downsampled ? 0u : 2u);
        ASSERT_EQ(readbacks.size(), c.cubemap ? 2u : 0u);
        for (size_t i = 0; i < s_FaceRenders.size(); ++i)
        {
            const Texture* render = s_FaceRenders[i].target;
            ASSERT_NE(render, nullptr);
            EXPECT_EQ(render->GetDataWidth(), kFaceSize * c.supersampling);
            const RenderTexture* faceSized = render->Is<RenderTexture>() ? static_cast<const RenderTexture*>(render) : nullptr;
            if (!s_CopyBlits.empty())
            {
                const CopyBlit& blit = s_CopyBlits[i];
                EXPECT_EQ(blit.source, render) << "face " << faces[i];
                if (c.cubemap)
                {
                    ASSERT_NE(blit.destination, nullptr);
                    EXPECT_NE(blit.destination, render);
                    EXPECT_EQ(blit.destination->GetDataWidth(), kFaceSize);
                    EXPECT_EQ(blit.destination->GetDataHeight(), kFaceSize);
                    EXPECT_EQ(blit.drawnInto, blit.destination) << "face " << faces[i] << ": the blit draws into the face-sized texture";
                }
                else
                {
                    EXPECT_EQ(blit.destination, texture);
                    EXPECT_EQ(blit.material, kCopyMaterial);
                    EXPECT_EQ(blit.drawnInto, texture) << "face " << faces[i];
                    EXPECT_EQ(blit.drawnFace, faces[i]) << "the blit draws into the face bound for it";
                }
                faceSized = blit.destination;
            }
            if (c.cubemap)
            {
                const FaceReadback& read = readbacks[i];
                EXPECT_EQ(read.from, faceSized) << "face " << faces[i] << ": read from the face-sized texture";
                EXPECT_EQ(read.left, 0);
                EXPECT_EQ(read.bottom, 0);
                EXPECT_EQ(read.width, kFaceSize);
                EXPECT_EQ(read.height, kFaceSize);
            }
        }
        ExpectCameraRestored();
        EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
    }
}

// A face read back into a cubemap is flipped when the device inverts projections while the
// read texture is bound (a bottom-origin device with the pool's flipped textures), and read
// as it is otherwise; the supersampled face-sized texture is bound the same way.
TEST_F(CameraCubemapTest, FacesReadWhileTheDeviceInvertsProjectionsAreFlipped)
{
    const RecordingBlitScope blits(device);
    // Each read fills the target's row y with the value 10 (y + 1) in every channel.
    std::vector<bool> invertedAtRead;
    device.onReadback = [this, &invertedAtRead](ImageReference& image, int, int, int, int, int, int) {
        invertedAtRead.push_back(device.GetInvertProjectionMatrix());
        for (int y = 0; y < image.GetHeight(); ++y)
            std::memset(image.GetRowPtr(y), 10 * (y + 1), size_t(image.GetWidth()) * 4);
        return true;
    };

    struct Case
    {
        bool originIsTop;
        int supersampling;
        bool flipped;
    };
    const Case cases[] = {
        {false, 1, true},
        {false, 2, true},
        {true, 1, false},
        {true, 2, false},
    };
    constexpr int kFaceSize = 4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin at the top " << c.originIsTop << ", supersampling " << c.supersampling);
        GetGraphicsCaps().textureOriginIsTop = c.originIsTop;
        invertedAtRead.clear();
        Cubemap* cubemap = MakeCubemap(4, true, kFaceSize);
        ASSERT_TRUE(camera->RenderToCubemap(cubemap, 0x21, nullptr, nullptr, c.supersampling));
        EXPECT_EQ(invertedAtRead, std::vector<bool>(2, c.flipped));
        for (int face : {0, 5})
            for (int y = 0; y < kFaceSize; ++y)
            {
                const int sourceRow = c.flipped ? kFaceSize - 1 - y : y;
                EXPECT_NEAR(cubemap->GetPixel(face, 1, y).r * 255.0f, 10.0f * float(sourceRow + 1), 0.5f) << "face " << face << " row " << y;
            }
        EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
    }
}

// The pool refuses one request of a supersampled cubemap render: without the render
// texture nothing is rendered and the call fails; without a face's face-sized texture that
// face is left as it was and the others are still read. Each refusal logs the error once.
TEST_F(CameraCubemapTest, AFaceWithoutItsDownsampleTextureIsSkippedWithTheError)
{
    const RecordingBlitScope blits(device);
    int reads = 0;
    device.onReadback = [&reads](ImageReference& image, int, int, int, int, int, int) {
        ++reads;
        for (int y = 0; y < image.GetHeight(); ++y)
            std::memset(image.GetRowPtr(y), 200, size_t(image.GetWidth()) * 4);
        return true;
    };

    struct Case
    {
        int refusedRequest; // 1 the face render, then one face-sized texture per face
        bool succeeds;
        std::vector<int> facesRead;
    };
    const Case cases[] = {
        {1, false, {}},
        {2, true, {5}},
        {3, true, {0}},
    };
    const char* error = "Error while rendering to cubemap for camera with name 'Main Camera'. Failed to get temporary render texture.";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "request " << c.refusedRequest << " refused");
        s_FaceRenders.clear();
        s_CopyBlits.clear();
        reads = 0;
        Cubemap* cubemap = MakeCubemap(4, true, 4);
        const float before[] = {cubemap->GetPixel(0, 1, 1).r * 255.0f, cubemap->GetPixel(5, 1, 1).r * 255.0f};
        const int refusedBefore = pool.GetRefusedCount();
        pool.FailRequest(c.refusedRequest);
        LogCapture log;
        EXPECT_EQ(camera->RenderToCubemap(cubemap, 0x21, nullptr, nullptr, 2), c.succeeds);
        EXPECT_EQ(pool.GetRefusedCount(), refusedBefore + 1);
        EXPECT_EQ(log.Count(error), 1);
        EXPECT_EQ(s_FaceRenders.size(), c.succeeds ? 2u : 0u);
        EXPECT_EQ(s_CopyBlits.size(), c.facesRead.size());
        EXPECT_EQ(reads, int(c.facesRead.size()));
        for (int i = 0; i < 2; ++i)
        {
            const int face = i == 0 ? 0 : 5;
            const bool read = std::find(c.facesRead.begin(), c.facesRead.end(), face) != c.facesRead.end();
            ASSERT_NE(before[i], 200.0f);
            EXPECT_NEAR(cubemap->GetPixel(face, 1, 1).r * 255.0f, read ? 200.0f : before[i], 0.5f) << "face " << face;
        }
        ExpectCameraRestored();
        EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    }
}
} // namespace
