/*
 * Captures the screen into an image and stores it as a PNG. A request only records a path and
 * settings; the player loop callback later reads the frame on its own thread and hands the image
 * to a writer thread, which converts, writes and frees it. At most one capture is pending and one
 * write running at a time. Super-sampled captures render the frame several times through hooks,
 * with texture and camera state changed for the duration and put back even when a read fails. The
 * module's start and stop create and remove the one implementation and its callback.
 */
#include "Runtime/Graphics/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/SystemInformation.h"
#include "Runtime/Utilities/Word.h"

namespace
{
CaptureScreenshotImplementation* s_Implementation = nullptr;
// Each hook may be null and is tested before its call; a super-sampled capture then goes on
// without that step.
ScreenCaptureFrameHooks s_FrameHooks;

// What the writer thread owns: where to write and what.
struct ScreenshotWriteJob
{
    // Each job has its own copy of the path, because the pending path is cleared as soon as the
    // writer has been started.
    core::string path{kMemString};
    Image* image = nullptr;
};

// The texture settings a super-sampled capture changes, to put back afterwards.
struct SavedMipBias
{
    Texture* texture;
    float mipBias;
};

// Tests for a device first, so without one the capture fails like any failed read and yields null.
bool ReadBackBuffer(Image& image, int width, int height)
{
    return HasGfxDevice() && GetGfxDevice().ReadbackImage(image, 0, 0, width, height, 0, 0);
}

// Renders and reads the frame once per sub-pixel offset and interleaves the reads:
// pixel (x, y) of offset (c, r) is pixel (x * s + c, y * s + r) of the result.
Image* CaptureSuperSampled(int width, int height, int superSize)
{
    // Belongs to the caller on success and must be freed under kMemImage; it is deleted here if a
    // read fails.
    Image* result = NuvroNew<Image>(kMemImage, width * superSize, height * superSize, kTexFormatRGBA32);
    Image tile(width, height, kTexFormatRGBA32);

    void* cameras = s_FrameHooks.saveCameras != nullptr ? s_FrameHooks.saveCameras() : nullptr;
    // Sharper mips make up for the smaller pixels.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(Texture::GetTypeStatic(), objects, false);
    dynamic_array<SavedMipBias> saved(kMemTempAlloc);
    // A factor of 2 lowers the mip bias by 2, a factor of 4 by 3.
    const float biasChange = 1.0f + std::log2(float(superSize));
    for (Object* object : objects)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (!texture->HasMipMap() || texture->GetDimension() != kTexDim2D)
            continue;
        // Keeps the old value itself, so restoring does not depend on adding the change back in
        // floating point.
        saved.push_back({texture, texture->GetSettings().m_MipBias});
        texture->GetSettingsForLoading().m_MipBias -= biasChange;
        texture->ApplySettings();
    }
    int minimumAniso = 1, maximumAniso = 16;
    // The user's limits are read before they are overwritten and put back after the loop.
    GetUserAnisoLimits(minimumAniso, maximumAniso);
    SetUserAnisoLimits(16, 16);

    // Ends both loops at the first failed read but still lets the code run on to the restoring
    // steps, which an early return would skip.
    bool read = true;
    for (int row = 0; row < superSize && read; ++row)
        for (int column = 0; column < superSize && read; ++column)
        {
            // The order is fixed: offset the cameras, render with that offset, then read the
            // result.
            if (s_FrameHooks.offsetCameras != nullptr)
                s_FrameHooks.offsetCameras(cameras, column, row, superSize);
            if (s_FrameHooks.renderFrame != nullptr)
                s_FrameHooks.renderFrame();
            read = ReadBackBuffer(tile, width, height);
            if (!read)
                break;
            for (int y = 0; y < height; ++y)
            {
                // Rows are found through each image's own row size, which need not equal width
                // times 4.
                const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.GetImageData() + size_t(y) * size_t(tile.GetRowBytes()));
                uint8_t* targetRow = result->GetImageData() + size_t(y * superSize + row) * size_t(result->GetRowBytes());
                // With a factor of 2, row 1 and column 0, the source pixel (5, 3) lands at (10,
                // 7): the target row is 3 * 2 + 1, and x advances in steps of 2 from the column.
                uint32_t* target = reinterpret_cast<uint32_t*>(targetRow) + column;
                for (int x = 0; x < width; ++x)
                    target[size_t(x) * size_t(superSize)] = source[x];
            }
        }

    SetUserAnisoLimits(minimumAniso, maximumAniso);
    for (const SavedMipBias& entry : saved)
    {
        entry.texture->GetSettingsForLoading().m_MipBias = entry.mipBias;
        entry.texture->ApplySettings();
    }
    if (s_FrameHooks.restoreCameras != nullptr)
        s_FrameHooks.restoreCameras(cameras);
    if (!read)
    {
        NuvroDelete(result, kMemImage);
        return nullptr;
    }
    return result;
}

void StartScreenCaptureModule() { InitializeScreenCaptureModule(); }
void StopScreenCaptureModule() { CleanupScreenCaptureModule(); }

void RegisterScreenCaptureModule(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Register(&StartScreenCaptureModule);
    registry.moduleCleanup.Register(&StopScreenCaptureModule);
}

ModuleDeclaration s_ScreenCaptureModuleDeclaration("ScreenCapture", &RegisterScreenCaptureModule);
} // namespace

// Shifts the image by part of a pixel. At width 100 and factor 2, column 0 gives dx = -0.5 / 50 =
// -0.01, half a pixel in a clip range 2 wide, and column 1 gives 0.
void OffsetProjectionForCapture(Matrix4x4f& projection, bool orthographic, float width, float height, int column, int row, int superSize)
{
    const float dx = (float(column) / float(superSize) - 0.5f) / (width * 0.5f);
    const float dy = (float(row) / float(superSize) - 0.5f) / (height * 0.5f);
    if (orthographic)
    {
        projection.Get(0, 3) -= dx;
        projection.Get(1, 3) -= dy;
    }
    else
    {
        // This element is multiplied by view z. Where w is minus view z, the divide turns adding
        // dx here into the same shift as subtracting it in the orthographic case, hence the
        // opposite sign.
        projection.Get(0, 2) += dx;
        projection.Get(1, 2) += dy;
    }
}

void SetScreenCaptureFrameHooks(const ScreenCaptureFrameHooks& hooks) { s_FrameHooks = hooks; }

// Lowers the factor one by one until the longer side fits. With a limit of 10000, a side of 3000
// and a factor of 4, 12000 is too long and 9000 fits, so the result is 3. The side is 64-bit so
// the product cannot overflow, and a factor above 1 never drops below 1.
int FitScreenshotSuperSize(int width, int height, int superSize)
{
    const int64_t side = std::max<int64_t>(std::max(width, height), 1);
    int fitting = superSize;
    while (fitting > 1 && side * fitting > kMaxScreenshotSide)
        --fitting;
    return fitting;
}

// Rebuilds the path from its parts, dropping empty ones and single dots: "/a//./b/" becomes "a/b".
// A ".." part is refused even where the path would stay inside, as in "a/../b"; the output may
// then hold the parts before it, so use it only on true.
bool NormalizeScreenshotFileName(core::string_ref fileName, core::string& relative)
{
    relative.clear();
    size_t start = 0;
    const size_t length = fileName.size();
    // Running up to and including length handles the last part, which has no slash behind it. An
    // empty name gives one empty part, so the result is empty and the call succeeds.
    while (start <= length)
    {
        size_t end = start;
        while (end < length && fileName[end] != '/')
            ++end;
        const core::string_ref part = fileName.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
        {
            if (!relative.empty())
                relative += '/';
            relative.append(part.data(), part.size());
        }
        start = end + 1;
    }
    return true;
}

// Returns null without a screen manager, with a size that is not positive or when the read fails;
// otherwise the caller owns the image. Factors below 2 take one plain read of the current frame.
Image* CaptureScreenImage(int superSize, int stereoMode)
{
    (void)stereoMode; // only a VR device that captures itself reads it; none does here
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return nullptr;
    const int width = screen->GetWidth();
    const int height = screen->GetHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    if (superSize >= 2)
    {
        // Capped here as well as in Request, since this function can be called directly.
        const int requested = std::min(superSize, int(CaptureScreenshotImplementation::kMaxSuperSize));
        const int fitting = FitScreenshotSuperSize(width, height, requested);
        if (fitting != requested)
            WarningString(FormatString("Screen capture super size %d lowered to %d so that the image stays within %d pixels a side", requested, fitting,
                                       int(kMaxScreenshotSide))
                              .c_str());
        // If only a factor of 1 fits, the capture falls through to the plain read instead of
        // failing.
        if (fitting >= 2)
            return CaptureSuperSampled(width, height, fitting);
    }
    Image* image = NuvroNew<Image>(kMemImage, width, height, kTexFormatRGBA32);
    if (!ReadBackBuffer(*image, width, height))
    {
        NuvroDelete(image, kMemImage);
        return nullptr;
    }
    return image;
}

CaptureScreenshotImplementation::CaptureScreenshotImplementation() : m_PendingPath(kMemString)
{
    m_Writer.SetName("NuvroScreenshotWriter");
}

// The writer thread must have ended before its thread object is destroyed. A request not yet
// captured is dropped.
CaptureScreenshotImplementation::~CaptureScreenshotImplementation()
{
    WaitForWriter();
}

// Only stores the request; nothing is read until CaptureNow. A second request before then replaces
// the first, while a refused name leaves an earlier one pending.
void CaptureScreenshotImplementation::Request(core::string_ref fileName, int superSize, int stereoMode)
{
    core::string relative(kMemString);
    if (!NormalizeScreenshotFileName(fileName, relative))
    {
        ErrorString(FormatString("Failed to capture screen shot: the file name '%.*s' leads outside the documents folder", int(fileName.size()), fileName.data()).c_str());
        return;
    }
    m_PendingPath = JoinPath(core::string_ref(systeminfo::GetDocumentsDirectory()), core::string_ref(relative));
    m_HasPendingPath = true;
    m_SuperSize = std::clamp(superSize, 0, int(kMaxSuperSize));
    m_StereoMode = stereoMode;
}

void CaptureScreenshotImplementation::CaptureNow()
{
    if (!m_HasPendingPath)
        return;
    Image* image = CaptureScreenImage(m_SuperSize, m_StereoMode);
    if (image == nullptr)
        ErrorString("Failed to capture screen shot");
    else
    {
        ScreenshotWriteJob* job = NuvroNew<ScreenshotWriteJob>(kMemScreenCapture);
        job->path = m_PendingPath;
        job->image = image;
        // One write at a time: a new one waits for the previous to end.
        WaitForWriter();
        // From here the job and its image belong to the writer thread, which deletes both; neither
        // may be touched here again.
        m_Writer.Run(&CaptureScreenshotImplementation::WriteJob, job);
    }
    // Cleared after a failure too, so a failed capture is reported once and not tried again each
    // frame.
    m_PendingPath.clear();
    m_HasPendingPath = false;
}

void CaptureScreenshotImplementation::WaitForWriter()
{
    m_Writer.WaitForExit(false);
}

// Runs on the writer thread and frees the image and job whether or not the file could be written.
void* CaptureScreenshotImplementation::WriteJob(void* data)
{
    ScreenshotWriteJob* job = static_cast<ScreenshotWriteJob*>(data);
    // The file keeps colour only.
    job->image->ReformatAndConvert(job->image->GetWidth(), job->image->GetHeight(), kTexFormatRGB24, kImageBlitCopy);
    if (!WriteImageToPNGFile(*job->image, core::string_ref(job->path)))
        ErrorString(FormatString("Failed to store screen shot (%s)", job->path.c_str()).c_str());
    NuvroDelete(job->image, kMemImage);
    NuvroDelete(job, kMemScreenCapture);
    return nullptr;
}

CaptureScreenshotImplementation* GetCaptureScreenshotImplementation() { return s_Implementation; }

// A second call changes nothing while an implementation exists.
void InitializeScreenCaptureModule()
{
    if (s_Implementation != nullptr)
        return;
    s_Implementation = NuvroNew<CaptureScreenshotImplementation>(kMemScreenCapture);
    SetICaptureScreenshot(s_Implementation);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateCaptureScreenshot, &UpdateCaptureScreenshot);
}

void CleanupScreenCaptureModule()
{
    if (s_Implementation == nullptr)
        return;
    // The callback and the interface are cleared only if they are still this module's own, so a
    // replacement set by other code survives. Both are detached before the object they lead to is
    // deleted.
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateUpdateCaptureScreenshot] == &UpdateCaptureScreenshot)
        SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateCaptureScreenshot, nullptr);
    if (GetICaptureScreenshot() == s_Implementation)
        SetICaptureScreenshot(nullptr);
    NuvroDelete(s_Implementation, kMemScreenCapture);
    s_Implementation = nullptr;
}

// Captures only on Metal; with another renderer this callback leaves a request pending.
void UpdateCaptureScreenshot()
{
    if (s_Implementation == nullptr || !IsPlayerRenderingEnabled() || !HasGfxDevice())
        return;
    if (GetGfxDevice().GetRenderer() == kGfxRendererMetal)
        s_Implementation->CaptureNow();
}
