#pragma once
// Pooled requests of the asynchronous texture upload: the texture fills a request,
// the pool works out the read buffer's layout and hands the read to the upload manager.
//
// Read buffer layout: [main data | format extra bytes][converted image][source copy],
// the last two only when the data must be converted; the total rounded up to 4 bytes.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/CoreString.h"

class Texture;

enum TextureUploadFlags : uint8_t
{
    kTextureUploadNeedsConversion = 1 << 2,
    kTextureUploadSecondImage = 1 << 3,  // a second (unscaled) texture is uploaded too
    kTextureUploadHasMips = 1 << 4,
};

struct TextureUploadImage
{
    size_t imageSize = 0;
    uint32_t imageCount = 0;
    GraphicsFormat format = 0;
    int32_t width = 0, height = 0;
};

struct TextureUploadRequest
{
    TextureUploadRequest();

    GraphicsFormat format = 0;
    size_t imageSize = 0;
    uint32_t imageCount = 0;
    uint8_t flags = 0;
    uint32_t settings = 0;  // bits 14-17: texture dimension
    TextureUploadImage converted;
    TextureUploadImage sourceCopy;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;         // slices of volumes and arrays (six per cube of a cube array)
    size_t sliceSize = 0;      // bytes of one array slice or cube-array face
    int32_t skippedMips = 0;
    TextureID secondTexture;   // the unscaled copy's texture, with kTextureUploadSecondImage
    uint64_t fileOffset = 0;
    core::string path;
    core::string name;
    uint8_t uploadKind = 0;
    Texture* texture = nullptr;

    int GetDimension() const { return int((settings >> 14) & 0xF); }
};

struct TextureUploadLayout
{
    size_t mainEnd = 0;        // end of the main data (image size x count)
    size_t convertedStart = 0;
    size_t secondStart = 0;    // start of the second working image (0 when none)
    size_t totalSize = 0;
};

TextureUploadRequest* AcquireTextureUploadRequest();
void ReleaseTextureUploadRequest(TextureUploadRequest* request);
// False (layout untouched) when the sizes overflow.
bool ComputeTextureUploadLayout(const TextureUploadRequest& request, TextureUploadLayout& layout);

// The texture module's part: fill the request, and the two completion callbacks.
typedef void (*TextureUploadFillFunction)(Texture* texture, TextureUploadRequest& request, int skippedMips, bool keepTexture);
struct TextureUploadCallbacks
{
    TextureUploadFillFunction fill = nullptr;
    void (*readComplete)(void* request, bool success) = nullptr;
    void (*upload)(void* request) = nullptr;
};
void SetTextureUploadCallbacks(const TextureUploadCallbacks& callbacks);
// False when the request cannot be laid out; the request then returns to the pool.
bool QueueTextureUpload(Texture* texture, int skippedMips, bool keepTexture);

void CreateTextureUploadPools();
void DestroyTextureUploadPools();
int GetPooledTextureUploadRequestCount();
