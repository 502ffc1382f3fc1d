#pragma once
// Screenshots asked for by scripts. The request is kept until the end of the frame; then
// the back buffer is read (at a whole multiple of the screen size by rendering the frame
// again with sub-pixel camera offsets) and a writer thread stores it as a PNG file in the
// application's documents folder. On OpenGL ES the presentation code asks for the capture
// just before it presents; on Metal the player loop's "PostLateUpdate/UpdateCaptureScreenshot"
// does.

#include <cstdint>

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CoreString.h"

class Image;
class Matrix4x4f;

class CaptureScreenshotImplementation : public ICaptureScreenshot
{
public:
    static constexpr int kMaxSuperSize = 16;

    CaptureScreenshotImplementation();
    // Waits for a write still running.
    ~CaptureScreenshotImplementation() override;

    bool IsCapturePending() override { return m_HasPendingPath; }
    void CaptureNow() override;

    // The documents folder joined with the normalised file name by one slash; replaces any
    // pending request. A name that climbs out of the folder is refused with an error and
    // leaves the pending request as it was. The super size is clamped to 0-16.
    void Request(core::string_ref fileName, int superSize, int stereoMode);
    const core::string& GetPendingPath() const { return m_PendingPath; }
    int GetSuperSize() const { return m_SuperSize; }
    int GetStereoMode() const { return m_StereoMode; }
    // Returns once the last handed-over file is written.
    void WaitForWriter();

private:
    static void* WriteJob(void* job);

    core::string m_PendingPath;
    bool m_HasPendingPath = false;
    int m_SuperSize = 0;
    int m_StereoMode = 0;
    Thread m_Writer;
};

// The back buffer of the screen's size as an RGBA32 image, at super size times the size
// when that is 2 or more; null when the device could not read it. The caller owns it.
// A super size whose image would be wider or higher than kMaxScreenshotSide is lowered
// until it fits, with a warning: the image and its s * s frames stay within memory.
Image* CaptureScreenImage(int superSize, int stereoMode);

inline constexpr int kMaxScreenshotSide = 16384;
// The largest super size up to `superSize` that keeps both sides within kMaxScreenshotSide
// (1 when even 2 is too large).
int FitScreenshotSuperSize(int width, int height, int superSize);

// A super-sampled capture renders the frame once per sub-pixel offset. The camera module
// installs how its on-screen cameras are saved, offset and restored and how a frame is
// rendered; without it every offset reads the frame as it stands.
struct ScreenCaptureFrameHooks
{
    // Saves the state of the cameras; the result is handed to the other calls.
    void* (*saveCameras)() = nullptr;
    // Restores the saved state, then moves each camera's projection by the offset of
    // column c and row r of s (OffsetProjectionForCapture).
    void (*offsetCameras)(void* saved, int column, int row, int superSize) = nullptr;
    // The frame-begin hooks, every camera's render, the frame-end hooks.
    void (*renderFrame)() = nullptr;
    // Puts back and frees the saved state.
    void (*restoreCameras)(void* saved) = nullptr;
};
void SetScreenCaptureFrameHooks(const ScreenCaptureFrameHooks& hooks);

// The projection of a camera w x h pixels large for column c and row r of an s x s
// super-sampled capture: moved by ((c / s - 0.5) / (w / 2), (r / s - 0.5) / (h / 2)), in
// the translation column for an orthographic camera (subtracted), else in the third
// column (added).
void OffsetProjectionForCapture(Matrix4x4f& projection, bool orthographic, float width, float height, int column, int row, int superSize);

// The file name of a capture as a path below the documents folder: empty and "."
// components dropped, components joined by single slashes. False for a name with a ".."
// component, which could leave the folder.
bool NormalizeScreenshotFileName(core::string_ref fileName, core::string& relative);

// The module's implementation while it runs; null otherwise.
CaptureScreenshotImplementation* GetCaptureScreenshotImplementation();
// Module start-up and clean-up; clean-up waits for the writer. Both are idempotent.
void InitializeScreenCaptureModule();
void CleanupScreenCaptureModule();
// "PostLateUpdate/UpdateCaptureScreenshot": the capture, when rendering is on and the
// device is Metal (on OpenGL ES the presentation code captures).
void UpdateCaptureScreenshot();
