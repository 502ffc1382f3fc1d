/*
 * Writes the main display's last presented frame to a PNG file. CapturePlayerFrame finds the
 * layer, reads its pixels back, writes them under a temporary name and renames that file; each
 * step that fails sets the error and returns false.
 */
#include "Classes/PlayerFrame.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
CAEAGLLayer* MainDisplayLayer()
{
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    const NuvroDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // Only an OpenGL ES surface has the layer read below. With any other, or with no display yet,
    // the result is null and the caller reports that there is no frame.
    if (surface == nullptr || (surface->api != apiOpenGLES2 && surface->api != apiOpenGLES3))
        return nullptr;
    return main->surfaceGLES()->layer;
}
} // namespace

bool CapturePlayerFrame(const std::string& path, std::string& error)
{
    CAEAGLLayer* layer = MainDisplayLayer();
    if (layer == nullptr || layer->PresentedFrameCount() == 0)
    {
        error = "there is no frame to capture (the main display presented none)";
        return false;
    }
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    if (!layer->ReadPresentedPixels(pixels, width, height) || width == 0 || height == 0)
    {
        error = "the presented frame could not be read back";
        return false;
    }
    // The layer hands the rows back bottom first, as the framebuffer holds them and as
    // images are kept in memory; the PNG writer starts the file with the top row.
    ImageReference image{int(width), int(height), int(width) * 4, kTexFormatRGBA32, pixels.data()};
    // For shot.png and process 42 this is shot.png.partial-42. Being in the same folder keeps the
    // rename within one file system, and the process id keeps two players from sharing a temporary
    // file.
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    if (!WriteImageToPNGFile(image, partial.c_str()))
    {
        std::remove(partial.c_str());
        error = "cannot write " + partial;
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        // The message is built before the remove, which may change errno.
        error = "cannot move the capture to " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
