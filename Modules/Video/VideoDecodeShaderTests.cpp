#include "Modules/Video/VideoDecodeShader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Video/TestVideoClipMedia.h"
#include "Modules/Video/TestVideoDecodeShader.h"
#include "Modules/Video/VideoDecodeShaderTestFixture.h"
#include "Modules/Video/TestVideoPlayback.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
TEST_F(VideoDecodeShaderTest, WithoutTheShaderNothingIsAvailableAndTheMaterialIsReportedOnce)
{
    LogCapture capture;
    EXPECT_FALSE(IsVideoDecodeAvailable());
    EXPECT_FALSE(IsVideoDecodeAvailable());
    PreloadVideoDecodePasses();
    EXPECT_EQ(capture.Count("Could not find material Hidden/VideoDecode"), 1);
    EXPECT_EQ(capture.Count("Could not find video decode shader pass YCbCr_TO_RGB1 in shader <not found>"), 1);

    RenderTexture* target = MakeTarget(16, 16);
    Texture2D* plane = MakePlane(16, 16);
    EXPECT_FALSE(BlitVideoPlanes3(kVideoDecodeYCbCrToRGB1, plane, plane, plane, target));
    EXPECT_FALSE(BlitWithVideoDecodePass(kVideoDecodeFlipRGBAToRGBA, plane, target, Vector2f(1, 1), Vector2f(0, 0)));
    EXPECT_FALSE(DrawVideoComposite(plane, kVideoStereoNone, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(m_Quads.CountCalls("ImmediateBegin"), 0);
}

// Passes are found by name whatever their case, in the first subshader; a missing name is
// reported with the shader's name and leaves its entry empty, and the entries without a
// name stay empty without a report.
TEST_F(VideoDecodeShaderTest, PassesAreFoundByNameIgnoringCase)
{
    MakeDecodeShader({"composite_rgba_to_rgba", "flip_rgba_to_rgba", "YCbCr_TO_RGB1", "YCBCRA_TO_RGBAFULL"});
    LogCapture capture;
    struct Case
    {
        int32_t entry;
        int32_t pass;
    };
    for (const Case& c : {Case{0, 2}, {1, 3}, {2, -1}, {3, 1}, {4, -1}, {5, -1}, {6, -1}, {7, -1}, {11, -1}, {12, -1}, {13, -1}, {-1, -1}})
        EXPECT_EQ(GetVideoDecodePass(c.entry).pass, c.pass) << c.entry;
    EXPECT_EQ(GetVideoCompositePass().pass, 0);
    EXPECT_TRUE(IsVideoDecodeAvailable());
    EXPECT_EQ(capture.Count("Could not find video decode shader pass YCbCrA_TO_RGBA in shader Hidden/VideoDecode"), 1);
    EXPECT_EQ(capture.Count("Could not find video decode shader pass Flip_SemiPlanarYCbCrA_To_RGBA in shader Hidden/VideoDecode"), 1);
    EXPECT_EQ(capture.Count("Could not find material"), 0);

    Material* material = GetVideoDecodePass(0).material;
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(GetVideoCompositePass().material, material);
    // Released resources are built again on the next use, with a new material.
    const int32_t firstID = material->GetInstanceID();
    ReleaseVideoDecodeResources();
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    ASSERT_NE(GetVideoDecodePass(0).material, nullptr);
    EXPECT_NE(GetVideoDecodePass(0).material->GetInstanceID(), firstID);
}

// The planes are bound on the entry's material and drawn into the target with the
// conversion's alpha and no eye offset; the active target is put back. Only the planar
// entries take the third plane.
TEST_F(VideoDecodeShaderTest, PlanesAreDrawnIntoTheTargetThroughTheEntrysPass)
{
    MakeFullDecodeShader();
    RenderTexture* previous = MakeTarget(8, 8);
    RenderTexture* target = MakeTarget(16, 16);
    Texture2D* y = MakePlane(16, 16);
    Texture2D* u = MakePlane(8, 8);
    Texture2D* v = MakePlane(8, 8);
    RenderTexture::SetActive(previous);
    ASSERT_TRUE(BlitVideoPlanes3(kVideoDecodeYCbCrToRGB1, y, u, v, target));
    EXPECT_EQ(QuadDraws(), 1);
    EXPECT_EQ(RenderTexture::GetActive(), previous);
    Material& material = *GetVideoDecodePass(0).material;
    EXPECT_EQ(material.GetTexture(ID("_SecondTex")), u->GetInstanceID());
    EXPECT_EQ(material.GetTexture(ID("_ThirdTex")), v->GetInstanceID());
    EXPECT_EQ(material.GetFloat(ID("_AlphaParam")), 1.0f);
    const ColorRGBAf offset = material.GetColor(ID("_RightEyeUVOffset"));
    EXPECT_EQ(offset.r, 0.0f);
    EXPECT_EQ(offset.g, 0.0f);

    ASSERT_TRUE(BlitVideoPlanes3(kVideoDecodeFlipRGBAToRGBA, y, v, u, target));
    EXPECT_EQ(material.GetTexture(ID("_SecondTex")), v->GetInstanceID());
    EXPECT_EQ(material.GetTexture(ID("_ThirdTex")), v->GetInstanceID());
    EXPECT_EQ(QuadDraws(), 2);
    // Entries without a pass draw nothing.
    EXPECT_FALSE(BlitVideoPlanes(kVideoDecodeInterleavedChroma, y, u, target));
    EXPECT_EQ(QuadDraws(), 2);
}

// The composite quad samples the left or upper half for stereo layouts and hands the
// shader the offset to the other eye's half; the source is unbound afterwards.
TEST_F(VideoDecodeShaderTest, TheCompositeDrawsTheQuadWithEachStereoLayout)
{
    MakeFullDecodeShader();
    Texture2D* frame = MakePlane(16, 16);
    struct Case
    {
        int32_t layout;
        float uMax, vMin;
        float offsetX, offsetY;
    };
    for (const Case& c : {Case{kVideoStereoNone, 1.0f, 0.0f, 0.0f, 0.0f}, {kVideoStereoSideBySide, 0.5f, 0.0f, 0.5f, 0.0f},
                          {kVideoStereoOverUnder, 1.0f, 0.5f, 0.0f, -0.5f}, {7, 1.0f, 0.0f, 0.0f, 0.0f}})
    {
        m_Quads.vertices.clear();
        ASSERT_TRUE(DrawVideoComposite(frame, c.layout, 0.0f, 0.0f, 1.0f, 1.0f, -100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.25f));
        const std::vector<std::vector<float>> expected = {
            {0.0f, c.vMin, 0.0f, 0.0f, -100.0f}, {0.0f, 1.0f, 0.0f, 1.0f, -100.0f}, {c.uMax, 1.0f, 1.0f, 1.0f, -100.0f}, {c.uMax, c.vMin, 1.0f, 0.0f, -100.0f}};
        EXPECT_EQ(m_Quads.vertices, expected) << c.layout;
        Material& material = *GetVideoCompositePass().material;
        const ColorRGBAf offset = material.GetColor(ID("_RightEyeUVOffset"));
        EXPECT_EQ(offset.r, c.offsetX) << c.layout;
        EXPECT_EQ(offset.g, c.offsetY) << c.layout;
        EXPECT_EQ(material.GetFloat(ID("_AlphaParam")), 0.25f);
        EXPECT_EQ(material.GetTexture(ID("_MainTex")), 0);
    }
    EXPECT_EQ(QuadDraws(), 4);
}

// Device events leave an unbuilt table alone and empty entries 7 and 8 of a built one.
TEST_F(VideoDecodeShaderTest, DeviceEventsNeverLookTheShaderUp)
{
    LogCapture capture;
    OnVideoDecodeDeviceEvent(0);
    EXPECT_EQ(capture.Count("Could not find material"), 0);
    MakeFullDecodeShader();
    OnVideoDecodeDeviceEvent(0);
    EXPECT_TRUE(IsVideoDecodeAvailable());
    EXPECT_EQ(GetVideoDecodePass(7).pass, -1);
    EXPECT_EQ(GetVideoDecodePass(8).material, nullptr);
}
// Frames in planes reach the target through hidden component textures, which the output
// makes when it starts; without the decode shader it cannot present and says so.
TEST_F(VideoDecodeShaderTest, TheMemoryOutputDrawsFramesInPlanesThroughTheDecodeShader)
{
    {
        TestKindVideoClipMedia media(kVideoMediaKindWebM, kVideoOutputPlain, true);
        VideoMediaMemoryOutput output(media, true, 4);
        output.Start();
        EXPECT_EQ(output.GetError(), 8);
    }
    ReleaseVideoDecodeResources();
    MakeFullDecodeShader();
    TestKindVideoClipMedia media(kVideoMediaKindWebM, kVideoOutputSplitAlpha, true);
    VideoMediaMemoryOutput output(media, true, 4);
    output.Start();
    ASSERT_EQ(output.GetError(), 0);
    struct Case
    {
        int32_t id;
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{output.GetYTexture(), "VideoMediaMemoryOutput_YTex", 8, 4}, {output.GetUTexture(), "VideoMediaMemoryOutput_UTex", 4, 2},
                          {output.GetVTexture(), "VideoMediaMemoryOutput_VTex", 4, 2}})
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(c.id));
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_EQ(texture->GetDataWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetDataHeight(), c.height) << c.name;
    }

    RenderTexture* target = MakeTarget(4, 4);
    VideoClipImage* frame = output.GetQueue().AcquireEmpty();
    ASSERT_NE(frame, nullptr);
    output.GetQueue().Fill(frame, 3, 0.12);
    TestVideoPlayback playback;
    int64_t shown = -1;
    EXPECT_TRUE(output.PresentFrame(target, frame, playback, false, shown, 0.12));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(QuadDraws(), 1);
    Material& material = *GetVideoDecodePass(kVideoDecodeYCbCrAToRGBAFull).material;
    EXPECT_EQ(material.GetTexture(ID("_SecondTex")), output.GetUTexture());
    EXPECT_EQ(material.GetTexture(ID("_ThirdTex")), output.GetVTexture());
    // Paused, the frame stays for the next presentation.
    EXPECT_EQ(output.GetBufferedFrameCount(), 1u);
}
} // namespace
