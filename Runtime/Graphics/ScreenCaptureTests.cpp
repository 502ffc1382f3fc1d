#include "Runtime/Graphics/ScreenCapture.h"

#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
std::string s_CaptureFolder;
core::string CaptureFolder() { return core::string(s_CaptureFolder.c_str()); }

// Reads the back buffer as a pixel per read: read n fills its rectangle with the value
// n + 1 in every byte, so each read of a super-sampled capture can be told apart.
class ReadbackDevice : public UploadRecordingDevice
{
public:
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override
    {
        Record("ReadbackImage");
        if (!succeeds || left != 0 || bottom != 0 || destinationX != 0 || destinationY != 0)
            return false;
        ++reads;
        for (int y = 0; y < height; ++y)
            std::memset(image.GetImageData() + size_t(y) * size_t(image.GetRowBytes()), reads, size_t(width) * 4);
        readSizes.push_back({width, height});
        return true;
    }
    bool succeeds = true;
    int reads = 0;
    std::vector<std::pair<int, int>> readSizes;
};

// What the frame hooks of a super-sampled capture saw, in order.
std::vector<std::string> s_FrameCalls;
int s_SavedCameras = 0;
void* SaveCameras()
{
    s_FrameCalls.push_back("save");
    return &s_SavedCameras;
}
void OffsetCameras(void* saved, int column, int row, int superSize)
{
    s_FrameCalls.push_back("offset " + std::to_string(column) + "," + std::to_string(row) + "/" + std::to_string(superSize) + (saved == &s_SavedCameras ? "" : "?"));
}
// The mip bias and anisotropic limits a frame of the capture renders with.
Texture* s_ProbedTexture = nullptr;
float s_BiasInFrame = 0.0f;
int s_MinimumAnisoInFrame = 0, s_MaximumAnisoInFrame = 0;
void RenderFrame()
{
    s_FrameCalls.push_back("render");
    if (s_ProbedTexture != nullptr)
        s_BiasInFrame = s_ProbedTexture->GetSettings().m_MipBias;
    GetUserAnisoLimits(s_MinimumAnisoInFrame, s_MaximumAnisoInFrame);
}
void RestoreCameras(void* saved) { s_FrameCalls.push_back(saved == &s_SavedCameras ? "restore" : "restore?"); }

class ScreenCaptureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        CreateGlobalFileSystem();
        s_CaptureFolder = TestEnvironment::MakeTempFolder("captures");
        GetSystemInformationCalls().getDocumentsDirectory = &CaptureFolder;
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Readback);
        s_FrameCalls.clear();
        InitializeScreenCaptureModule();
        m_Capture = GetCaptureScreenshotImplementation();
        ASSERT_NE(m_Capture, nullptr);
    }
    void TearDown() override
    {
        CleanupScreenCaptureModule();
        SetScreenCaptureFrameHooks(ScreenCaptureFrameHooks());
        SetGfxDevice(&m_Device);
        SetScreenManager(nullptr);
        ResetSystemInformationCalls();
        DestroyGlobalFileSystem();
        TextureTest::TearDown();
    }
    // The written file's size and its pixels as RGBA32 (alpha 255 when the file has none).
    static std::vector<uint8_t> ReadFile(const std::string& path, int& width, int& height)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        MemoryImageReader reader{bytes.data(), bytes.size()};
        PngDecoder decoder;
        decoder.Open(&reader, &MemoryImageReader::Read);
        width = decoder.GetWidth();
        height = decoder.GetHeight();
        if (bytes.empty() || decoder.IsFailed())
            return {};
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        decoder.Decode(pixels.data(), width * 4, false, kTexFormatRGBA32);
        return pixels;
    }

    TestScreenManager m_Screen{6, 4};
    ReadbackDevice m_Readback;
    CaptureScreenshotImplementation* m_Capture = nullptr;
};
} // namespace

TEST_F(ScreenCaptureTest, RequestsJoinTheDocumentsFolderAndClampTheSuperSize)
{
    const struct { const char* name; int superSize; const char* path; int stored; } cases[] = {
        {"shot.png", 0, "/shot.png", 0},
        {"/lead.png", 1, "/lead.png", 1},  // one slash between folder and name
        {"sub/deep.png", -3, "/sub/deep.png", 0},
        {"big.png", 17, "/big.png", 16},
        {"two.png", 2, "/two.png", 2},
    };
    for (const auto& c : cases)
    {
        m_Capture->Request(c.name, c.superSize, 5);
        EXPECT_TRUE(m_Capture->IsCapturePending()) << c.name;
        EXPECT_EQ(s_CaptureFolder + c.path, std::string(m_Capture->GetPendingPath().c_str())) << c.name;
        EXPECT_EQ(c.stored, m_Capture->GetSuperSize()) << c.name;
        EXPECT_EQ(5, m_Capture->GetStereoMode()) << c.name;
    }
    // The module's service is the one the presentation code asks.
    EXPECT_EQ(static_cast<ICaptureScreenshot*>(m_Capture), GetICaptureScreenshot());
}

// Names are normalised below the documents folder; a name with a parent component could
// write outside it and is refused, keeping the request pending before it.
TEST_F(ScreenCaptureTest, FileNamesStayInsideTheDocumentsFolder)
{
    const struct { const char* name; const char* path; } kept[] = {
        {"a/./b.png", "/a/b.png"},
        {"//double//slash.png", "/double/slash.png"},
        {"sub/", "/sub"},
        {"..png", "/..png"},
        {"dots../.hidden.png", "/dots../.hidden.png"},
    };
    for (const auto& c : kept)
    {
        LogCapture log;
        m_Capture->Request(c.name, 0, 0);
        EXPECT_EQ(s_CaptureFolder + c.path, std::string(m_Capture->GetPendingPath().c_str())) << c.name;
        EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << c.name;
    }
    m_Capture->Request("kept.png", 0, 0);
    for (const char* name : {"../up.png", "sub/../../escape.png", "a/..", "..", "/../x.png"})
    {
        LogCapture log;
        m_Capture->Request(name, 3, 0);
        EXPECT_TRUE(log.Contains((std::string("Failed to capture screen shot: the file name '") + name + "' leads outside the documents folder").c_str())) << name;
        EXPECT_EQ(s_CaptureFolder + "/kept.png", std::string(m_Capture->GetPendingPath().c_str())) << name;
        EXPECT_EQ(0, m_Capture->GetSuperSize()) << name;
    }
}

// An image of s * s frames is held whole: the super size drops until each side fits.
TEST_F(ScreenCaptureTest, SuperSizesAreLoweredUntilTheImageFits)
{
    const struct { int width, height, superSize, fitting; } cases[] = {
        {2048, 1536, 16, 8}, {640, 360, 16, 16}, {8192, 1, 3, 2}, {1, 8193, 2, 1}, {16384, 16384, 2, 1}, {1170, 2532, 16, 6}, {0, 0, 4, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fitting, FitScreenshotSuperSize(c.width, c.height, c.superSize)) << c.width << "x" << c.height << " at " << c.superSize;

    m_Screen.SetSize(8192, 1);
    LogCapture log;
    Image* image = CaptureScreenImage(3, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(16384, image->GetWidth());
    EXPECT_EQ(2, image->GetHeight());
    EXPECT_EQ(4, m_Readback.reads);
    EXPECT_TRUE(log.Contains("Screen capture super size 3 lowered to 2 so that the image stays within 16384 pixels a side"));
    NuvroDelete(image, kMemImage);

    m_Screen.SetSize(16384, 2);
    image = CaptureScreenImage(2, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(16384, image->GetWidth()) << "lowered to 1: the screen as it is";
    EXPECT_EQ(5, m_Readback.reads);
    NuvroDelete(image, kMemImage);
}

// A capture reads the screen's rectangle once, hands it to the writer and forgets the
// request; only the latest request of a frame is written, without alpha.
TEST_F(ScreenCaptureTest, ACaptureReadsTheScreenOnceAndWritesTheLatestRequest)
{
    m_Capture->CaptureNow();
    EXPECT_EQ(0, m_Readback.CountCalls("ReadbackImage"));

    m_Capture->Request("first.png", 0, 0);
    m_Capture->Request("second.png", 1, 0);
    m_Capture->CaptureNow();
    EXPECT_FALSE(m_Capture->IsCapturePending());
    m_Capture->WaitForWriter();
    ASSERT_EQ(1, m_Readback.reads);
    EXPECT_EQ((std::pair<int, int>{6, 4}), m_Readback.readSizes[0]);
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadFile(s_CaptureFolder + "/second.png", width, height);
    ASSERT_EQ(size_t(6 * 4 * 4), pixels.size());
    EXPECT_EQ(6, width);
    EXPECT_EQ(4, height);
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 255}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
    EXPECT_FALSE(std::ifstream(s_CaptureFolder + "/first.png").good());
}

TEST_F(ScreenCaptureTest, FailuresAreReportedAndDropTheRequest)
{
    m_Readback.succeeds = false;
    {
        LogCapture log;
        m_Capture->Request("unread.png", 0, 0);
        m_Capture->CaptureNow();
        EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
        EXPECT_FALSE(m_Capture->IsCapturePending());
    }
    m_Readback.succeeds = true;
    {
        LogCapture log;
        m_Capture->Request("missing/folder/shot.png", 0, 0);
        const std::string path = std::string(m_Capture->GetPendingPath().c_str());
        m_Capture->CaptureNow();
        m_Capture->WaitForWriter();
        EXPECT_TRUE(log.Contains(("Failed to store screen shot (" + path + ")").c_str()));
        EXPECT_FALSE(m_Capture->IsCapturePending());
    }
}

// Super size 2: four frames with the cameras moved by a sub-pixel each, their reads
// interleaved into an image twice the screen's size; mip biases, anisotropic limits and
// cameras are put back afterwards.
TEST_F(ScreenCaptureTest, ASuperSampledCaptureInterleavesOneFramePerSubPixelOffset)
{
    ScreenCaptureFrameHooks hooks;
    hooks.saveCameras = &SaveCameras;
    hooks.offsetCameras = &OffsetCameras;
    hooks.renderFrame = &RenderFrame;
    hooks.restoreCameras = &RestoreCameras;
    SetScreenCaptureFrameHooks(hooks);
    TestTexture* mipped = Make<TestTexture>();
    mipped->SetMipCount(3);
    mipped->GetSettingsForLoading().m_MipBias = 0.25f;
    TestTexture* single = Make<TestTexture>();
    single->GetSettingsForLoading().m_MipBias = 0.5f;
    SetUserAnisoLimits(2, 9);

    s_ProbedTexture = mipped;
    m_Screen.SetSize(3, 2);
    Image* image = CaptureScreenImage(2, 0);
    s_ProbedTexture = nullptr;
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(6, image->GetWidth());
    EXPECT_EQ(4, image->GetHeight());
    // Read n (1-based) is offset (c, r) = ((n - 1) % 2, (n - 1) / 2): pixel (x, y) of it
    // lands on (2x + c, 2y + r).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int expected = 1 + (x % 2) + 2 * (y % 2);
            EXPECT_EQ(expected, image->GetImageData()[size_t(y) * size_t(image->GetRowBytes()) + size_t(x) * 4]) << x << "," << y;
        }
    NuvroDelete(image, kMemImage);
    EXPECT_EQ((std::vector<std::string>{"save", "offset 0,0/2", "render", "offset 1,0/2", "render", "offset 0,1/2", "render", "offset 1,1/2", "render", "restore"}),
              s_FrameCalls);
    // Inside the frames: the bias lowered by 1 + log2(2), the limits 16.
    EXPECT_FLOAT_EQ(0.25f - 2.0f, s_BiasInFrame);
    EXPECT_EQ(16, s_MinimumAnisoInFrame);
    EXPECT_EQ(16, s_MaximumAnisoInFrame);
    EXPECT_FLOAT_EQ(0.25f, mipped->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.5f, single->GetSettings().m_MipBias);
    int minimum = 0, maximum = 0;
    GetUserAnisoLimits(minimum, maximum);
    EXPECT_EQ(2, minimum);
    EXPECT_EQ(9, maximum);
    SetUserAnisoLimits(1, 16);
}

TEST(ScreenCaptureOffsetTest, CamerasMoveByTheirSubPixelOffset)
{
    // A 200 x 100 pixel camera, column 1 and row 0 of 4: dx = (0.25 - 0.5) / 100,
    // dy = (0 - 0.5) / 50.
    const float dx = -0.0025f, dy = -0.01f;
    Matrix4x4f perspective;
    perspective.SetIdentity();
    OffsetProjectionForCapture(perspective, false, 200.0f, 100.0f, 1, 0, 4);
    EXPECT_FLOAT_EQ(dx, perspective.Get(0, 2));
    EXPECT_FLOAT_EQ(dy, perspective.Get(1, 2));
    EXPECT_FLOAT_EQ(0.0f, perspective.Get(0, 3));

    Matrix4x4f orthographic;
    orthographic.SetIdentity();
    OffsetProjectionForCapture(orthographic, true, 200.0f, 100.0f, 1, 0, 4);
    EXPECT_FLOAT_EQ(-dx, orthographic.Get(0, 3));
    EXPECT_FLOAT_EQ(-dy, orthographic.Get(1, 3));
    EXPECT_FLOAT_EQ(0.0f, orthographic.Get(0, 2));
}
