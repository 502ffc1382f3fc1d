#include "Classes/PlayerFrame.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// 24-bit depth.
constexpr DepthBufferFormat kPlayerFrameDepthFormat = 2;

struct PlayerFrameState
{
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    RenderSurfaceBase* previousColor = nullptr;
    RenderSurfaceBase* previousDepth = nullptr;
    int width = 0;
    int height = 0;
};
PlayerFrameState s_Frame;

void BindFrameSurfaces(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color != nullptr ? 1 : 0;
    device.SetRenderTargets(setup);
}
} // namespace

bool CreatePlayerFrame(int width, int height, std::string& error)
{
    if (width < 1 || height < 1 || width > kLargestPlayerFrameSide || height > kLargestPlayerFrameSide)
    {
        error = "a frame side is outside 1 to " + std::to_string(kLargestPlayerFrameSide);
        return false;
    }
    if (!HasGfxDevice())
    {
        error = "there is no graphics device";
        return false;
    }
    DestroyPlayerFrame();
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(device.CreateTextureID(), width, height, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), width, height, 1, 1, kTexDim2D, kPlayerFrameDepthFormat, 0);
    if (!color.IsValid() || !depth.IsValid() || (color.object->flags & kSurfaceCreateNeverUsed) != 0 || (depth.object->flags & kSurfaceCreateNeverUsed) != 0)
    {
        if (color.IsValid())
            device.DestroyRenderSurface(color);
        if (depth.IsValid())
            device.DestroyRenderSurface(depth);
        error = "the graphics device cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " frame";
        return false;
    }
    color.object->backBuffer = true;
    depth.object->backBuffer = true;
    s_Frame.previousColor = device.GetBackBufferColorSurface().object;
    s_Frame.previousDepth = device.GetBackBufferDepthSurface().object;
    s_Frame.color = color;
    s_Frame.depth = depth;
    s_Frame.width = width;
    s_Frame.height = height;
    device.SetBackBufferColorDepthSurface(color.object, depth.object);
    BindFrameSurfaces(device, color.object, depth.object);
    SetScreenSizeFromBackBuffer(width, height);
    return true;
}

void DestroyPlayerFrame()
{
    if (!s_Frame.color.IsValid())
        return;
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (s_Frame.previousColor != nullptr && s_Frame.previousDepth != nullptr)
        {
            device.SetBackBufferColorDepthSurface(s_Frame.previousColor, s_Frame.previousDepth);
            BindFrameSurfaces(device, s_Frame.previousColor, s_Frame.previousDepth);
        }
        // The device never destroys back-buffer surfaces; these stop being the back
        // buffer here, so they go like any other surface.
        s_Frame.color.object->backBuffer = false;
        s_Frame.depth.object->backBuffer = false;
        device.DestroyRenderSurface(s_Frame.color);
        device.DestroyRenderSurface(s_Frame.depth);
    }
    s_Frame = PlayerFrameState();
}

bool HasPlayerFrame()
{
    return s_Frame.color.IsValid();
}

bool CapturePlayerFrame(const std::string& path, std::string& error)
{
    if (!HasPlayerFrame() || !HasGfxDevice())
    {
        error = "there is no frame to capture (no graphics device drew one)";
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    BindFrameSurfaces(device, s_Frame.color.object, s_Frame.depth.object);
    std::vector<uint8_t> pixels(size_t(s_Frame.width) * size_t(s_Frame.height) * 4);
    ImageReference image(s_Frame.width, s_Frame.height, s_Frame.width * 4, kTexFormatRGBA32, pixels.data());
    if (!device.ReadPixelsIntoImage(image, 0, 0, s_Frame.width, s_Frame.height))
    {
        error = "the frame could not be read back from the graphics device";
        return false;
    }
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    if (!WriteImageToPNGFile(image, partial.c_str()))
    {
        std::remove(partial.c_str());
        error = "cannot write " + partial;
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        error = "cannot move the capture to " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
