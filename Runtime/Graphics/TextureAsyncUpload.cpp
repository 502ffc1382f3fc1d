/*
 * Carries a texture's pixels from a resource file to the device through one heap-allocated job
 * that two callbacks share. Queueing fills the job from the texture, lists it as live and hands it
 * to the manager. The read completion turns the bytes into what the device takes and tells the
 * texture the outcome, and the upload callback then makes the device calls from values stored in
 * the job, without touching the texture. A failed read deletes the job in the first callback;
 * otherwise the second one does. A texture that goes away is cut off from its jobs under the
 * mutex, and they still run to their end.
 */
#include "Runtime/Graphics/TextureAsyncUpload.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kUploadCubeFaces = 6;

// One queued texture upload: the request as the texture filled it, and what the read
// completion and the device upload need beyond it.
struct TextureAsyncJob : TextureUploadRequest
{
    // Copied when the upload is queued, so the upload callback can address the device texture
    // after the texture object is gone.
    TextureID textureID;
    TextureFormat textureFormat = 0;
    int mipCount = 1;
    int usageMode = 0;
    int colorSpace = 0;
    bool crunched = false;
    GLTextureSettings samplerSettings;
    // 32 bits wide, which is why queueing turns down larger reads before it sets this.
    uint32_t readSize = 0;
    const uint8_t* data = nullptr;     // the bytes read, or the unpacked ones
    // Describes whatever data points to at the moment; a step that replaces data has to change
    // this with it, as the later bounds checks rely on it.
    uint32_t dataSize = 0;
    uint8_t* unpacked = nullptr;       // owned; freed after the upload
    // The device-size images (kTextureUploadNeedsConversion): the scaled one (none for
    // usage mode 6) and the unscaled one. Owned; released after the upload.
    SharedTextureData* mainImage = nullptr;
    SharedTextureData* secondImage = nullptr;
    // Set in the read completion; the upload callback then leaves the device alone and just frees
    // the job.
    bool failed = false;
    bool forgotten = false;            // the texture went away; nothing is uploaded or told
};

// Guards the texture pointers of jobs against the texture going away while the read
// completion tells it.
Mutex s_NotifyMutex;
// Jobs from just before they are queued until they are deleted, so that a texture going away can
// find its own. Guarded by s_NotifyMutex.
dynamic_array<TextureAsyncJob*> s_LiveJobs(kMemTexture);

// Takes s_NotifyMutex itself. A job that is not listed is left as it is.
void RemoveLiveJob(TextureAsyncJob* job)
{
    Mutex::AutoLock lock(s_NotifyMutex);
    const auto it = std::find(s_LiveJobs.begin(), s_LiveJobs.end(), job);
    if (it != s_LiveJobs.end())
        s_LiveJobs.erase(it);
}

// Ends a job and all it owns. It is unlisted first, because ForgetTexture writes to the listed
// jobs and must not meet one that is already freed.
void DeleteJob(TextureAsyncJob* job)
{
    RemoveLiveJob(job);
    if (job->unpacked != nullptr)
        NUVRO_FREE(kMemTempJobAlloc, job->unpacked);
    // Either image can be null: usage mode 6 makes no main image, and a conversion that fails
    // halfway leaves a main image without a second.
    for (SharedTextureData* image : {job->mainImage, job->secondImage})
        if (image != nullptr)
            image->Release();
    NuvroDelete(job, kMemTexture);
}

// The lock is held across the call into the texture, not just for the null check, so ForgetTexture
// waits until the texture has been told. Once ForgetTexture returns, its jobs no longer reach the
// texture.
void TellTexture(TextureAsyncJob& job)
{
    Mutex::AutoLock lock(s_NotifyMutex);
    if (job.texture != nullptr && !job.forgotten)
        job.texture->OnAsyncUploadDone(!job.failed);
}

// Crunched data unpacked to its base format; a cube's faces then hold plain chains.
bool UnpackCrunchedData(TextureAsyncJob& job)
{
    // These two go in describing the crunched data and are read back below describing the unpacked
    // data.
    uint32_t size = job.dataSize;
    TextureFormat format = job.textureFormat;
    // A positive depth gives the number of images; otherwise the image count does, with zero
    // raised to one.
    const int images = job.depth > 0 ? job.depth : int(std::max(job.imageCount, 1u));
    uint8_t* unpacked = DecompressCrunchedTexture(job.data, size, format, job.mipCount, job.width, job.height, images, kMemTempJobAlloc, 0);
    if (unpacked == nullptr)
    {
        ErrorString("DoDeCruncherJob failed.");
        return false;
    }
    // The job takes ownership here and DeleteJob frees the buffer. From now on data no longer
    // points into the manager's read buffer.
    job.unpacked = unpacked;
    job.data = unpacked;
    job.dataSize = size;
    job.textureFormat = format;
    // The request's format was filled before unpacking, so it is derived again to match the new
    // bytes.
    job.format = GetGraphicsFormat(format, job.colorSpace == 1);
    job.crunched = false;
    // The face size is the stride by which the mip skip and the device upload find each face: 504
    // unpacked bytes give 84 a face.
    if (job.GetDimension() == kTexDimCUBE)
        job.imageSize = size / kUploadCubeFaces;
    return true;
}

// A cube map with a mip skip: each face's kept mips, one face after the other, at the
// front of a new buffer.
bool SkipCubeFaceMips(TextureAsyncJob& job)
{
    // At least the last mip is kept, however many are to be skipped: with 3 mips, a skip of 9
    // becomes 2.
    const int skip = std::min(job.skippedMips, job.mipCount - 1);
    if (skip <= 0)
        return true;
    const uint64_t faceSize = job.imageSize;
    // The offset of level `skip` is the size of the levels before it, and below, the offset one
    // past the last level is the size of a whole chain. For 4 x 4 RGBA32 faces with 3 mips and a
    // skip of 1, 64 bytes are skipped and 16 + 4 = 20 kept out of 84.
    const uint64_t skipped = CalculateMipMapOffset(job.width, job.height, job.textureFormat, skip);
    const int width = std::max(job.width >> skip, 1), height = std::max(job.height >> skip, 1), mipCount = job.mipCount - skip;
    const uint64_t kept = CalculateMipMapOffset(width, height, job.textureFormat, mipCount);
    // Checked before the copy, which reads up to skipped + kept bytes into each face and relies on
    // six whole faces being there.
    if (job.imageCount != kUploadCubeFaces || skipped + kept > faceSize || faceSize * kUploadCubeFaces > job.dataSize)
        return false;
    uint8_t* faces = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(kept * kUploadCubeFaces), 32));
    if (faces == nullptr)
        return false;
    for (int face = 0; face < kUploadCubeFaces; ++face)
        std::memcpy(faces + kept * uint64_t(face), job.data + faceSize * uint64_t(face) + skipped, size_t(kept));
    // data may still point into the old unpacked buffer, so that one is freed after the copy and
    // not before.
    if (job.unpacked != nullptr)
        NUVRO_FREE(kMemTempJobAlloc, job.unpacked);
    // These fields change together, so the job now describes a smaller cube with nothing left to
    // skip. In the example above that is a 2 x 2 cube with 2 mips and 6 x 20 = 120 bytes.
    job.unpacked = faces;
    job.data = faces;
    job.dataSize = uint32_t(kept * kUploadCubeFaces);
    job.imageSize = size_t(kept);
    job.width = width;
    job.height = height;
    job.mipCount = mipCount;
    job.skippedMips = 0;
    return true;
}

// The device-size images of a texture whose size the device cannot take: every mip
// scaled into the main image (unless usage mode 6) and copied unscaled into the second.
bool MakeDeviceSizeImages(TextureAsyncJob& job)
{
    // Borrows the job's bytes for the two copies below; ownership stays where it was.
    TextureImageData source;
    source.data = const_cast<uint8_t*>(job.data);
    source.width = job.width;
    source.height = job.height;
    source.format = job.textureFormat;
    source.imageSize = job.imageSize;
    source.mipCount = job.mipCount;
    // The image must have a size, lie within the bytes at hand and be large enough for the mip
    // chain the copies walk through.
    if (source.imageSize == 0 || source.imageSize > job.dataSize || source.imageSize < CalculateMipMapOffset(job.width, job.height, job.textureFormat, job.mipCount))
        return false;
    const bool hasMips = (job.flags & kTextureUploadHasMips) != 0 && job.mipCount > 1;
    const int width = job.sourceCopy.width, height = job.sourceCopy.height;
    // The level count follows the device size and not the source, since the two chains can differ
    // in length.
    const int deviceMips = hasMips ? CalculateMipMapCount3D(width, height, 1) : 1;
    if (job.usageMode != 6)
    {
        // Scaling works on single pixels, so a compressed texture gets its scaled image as RGBA32.
        // The unscaled copy keeps the texture's own format.
        const TextureFormat mainFormat = IsCompressedTextureFormat(job.textureFormat) ? kTexFormatRGBA32 : job.textureFormat;
        job.mainImage = MakeDeviceSizeCopy(source, width, height, mainFormat, deviceMips, true);
        if (job.mainImage == nullptr)
            return false;
    }
    // If this one fails, a main image already made stays with the job, and DeleteJob releases it.
    job.secondImage = MakeDeviceSizeCopy(source, width, height, job.textureFormat, deviceMips, false);
    return job.secondImage != nullptr;
}

// Runs the preparation steps as one else-if chain: a step that succeeds makes its condition false,
// so control falls through to the next, and the first failure ends the chain. The order matters,
// because the cube step and the conversion compute sizes from the base format that unpacking puts
// in place.
void OnTextureDataRead(int mode, const AsyncUploadArguments& arguments)
{
    TextureAsyncJob& job = *static_cast<TextureAsyncJob*>(arguments.userData);
    job.data = arguments.buffer;
    job.dataSize = arguments.size;
    if (mode != kAsyncUploadReadDone)
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", job.name.c_str(), job.path.c_str()).c_str());
        job.failed = true;
    }
    else if (job.crunched && !UnpackCrunchedData(job))
        job.failed = true;
    else if (job.GetDimension() == kTexDimCUBE && !SkipCubeFaceMips(job))
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", job.name.c_str(), job.path.c_str()).c_str());
        job.failed = true;
    }
    else if ((job.flags & kTextureUploadNeedsConversion) != 0 && !MakeDeviceSizeImages(job))
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", job.name.c_str(), job.path.c_str()).c_str());
        job.failed = true;
    }
    // The texture learns of a failure before its completion flag is set.
    TellTexture(job);
    // A failed read gets no upload call: the job ends here.
    if (mode != kAsyncUploadReadDone)
        DeleteJob(&job);
}

// Whether the bytes read hold `count` elements of `elementSize` bytes.
bool HoldsElements(const TextureAsyncJob& job, uint64_t elementSize, uint64_t count)
{
    // Dividing instead of multiplying keeps large sizes from overflowing. With 128 bytes and
    // 64-byte slices the quotient is 2, so a count of 3 is refused.
    return job.data != nullptr && elementSize > 0 && count > 0 && count <= uint64_t(job.dataSize) / elementSize;
}

// Volumes and arrays: a device without the kind counts as done without an upload.
bool UploadVolumeOrArray(GfxDevice& device, const TextureAsyncJob& job, int dimension)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int depth = job.depth;
    if (dimension == kTexDim3D)
    {
        // The whole volume counts as one element, 256 bytes for 4 x 4 x 4 RGBA32 without mips. The
        // size is checked before the device's abilities, so short data fails on every device.
        if (!HoldsElements(job, ComputeMipChainSize3D(job.mipCount, job.width, job.height, depth, job.textureFormat), 1))
            return false;
        if (caps.has3DTextures)
            device.UploadTexture3D(job.textureID, job.data, job.dataSize, job.width, job.height, depth, job.format, job.mipCount, 0);
        return true;
    }
    // A negative depth would turn into a huge unsigned count; it becomes zero instead, which
    // HoldsElements refuses.
    if (!HoldsElements(job, job.sliceSize, uint64_t(std::max(depth, 0))))
        return false;
    if (dimension == kTexDim2DArray)
    {
        if (DeviceHasTexture2DArrays())
            device.UploadTexture2DArray(job.textureID, job.data, job.sliceSize, job.width, job.height, depth, job.format, job.mipCount, 0);
        return true;
    }
    // Here depth counts faces, so 12 means 2 cubes. Faces must be square, as the device call takes
    // a single edge length.
    if (depth % kUploadCubeFaces != 0 || job.width != job.height)
        return false;
    if (DeviceHasCubemapArrays())
        device.UploadTextureCubeArray(job.textureID, job.data, job.sliceSize, job.width, depth / kUploadCubeFaces, job.format, job.mipCount, 0);
    return true;
}

// n & (n - 1) clears the lowest set bit, so it is zero for a power of two: 8 & 7 is 0, while 6 & 5
// is 4.
bool IsNonPowerOfTwo(int width, int height) { return (width & (width - 1)) != 0 || (height & (height - 1)) != 0; }

// One 2D image to one device texture, then its sampler settings.
bool Upload2DImage(GfxDevice& device, const TextureAsyncJob& job, TextureID texture, const uint8_t* data, uint64_t dataSize, int width, int height,
                   int mipCount, TextureFormat format, bool paddedSmaller)
{
    Texture2DUploadRequest request;
    request.texture = texture;
    request.data = data;
    request.dataSize = dataSize;
    request.width = width;
    request.height = height;
    request.mipCount = mipCount;
    request.format = format;
    request.usageMode = job.usageMode;
    request.colorSpace = job.colorSpace;
    request.mipsToSkip = job.skippedMips;
    request.skipOneMoreLevel = paddedSmaller;
    request.device = &device;
    device.DeleteTexture(texture);
    if (!UploadTexture2DData(request))
        return false;
    // Reached only after a successful upload. The power-of-two test uses the uploaded size, so a 6
    // x 4 texture sent as an 8 x 4 copy counts as a power of two.
    ApplyTextureSettings(job.samplerSettings, texture, kTexDim2D, mipCount > 1, IsNonPowerOfTwo(width, height), &device, job.colorSpace);
    return true;
}

// Takes size, mip count and format from the image, because those of a device-size copy can differ
// from the job's.
bool Upload2DImage(GfxDevice& device, const TextureAsyncJob& job, TextureID texture, const SharedTextureData& image, bool paddedSmaller)
{
    return Upload2DImage(device, job, texture, image.GetData(), image.GetImageSize(), image.GetWidth(), image.GetHeight(), image.GetMipCount(),
                         image.GetFormat(), paddedSmaller);
}

// The data itself, or its device-size images; the second texture gets the unscaled one.
bool Upload2D(GfxDevice& device, const TextureAsyncJob& job)
{
    // The second texture needs both the flag and a valid ID; without them the first upload alone
    // decides the result.
    const bool second = (job.flags & kTextureUploadSecondImage) != 0 && job.secondTexture.IsValid();
    if ((job.flags & kTextureUploadNeedsConversion) == 0)
    {
        if (!Upload2DImage(device, job, job.textureID, job.data, job.dataSize, job.width, job.height, job.mipCount, job.textureFormat, false))
            return false;
        return !second || Upload2DImage(device, job, job.secondTexture, job.data, job.dataSize, job.width, job.height, job.mipCount, job.textureFormat, false);
    }
    // From here on the prepared images are sent and not job.data, so a missing image means there
    // is nothing to upload.
    if (job.secondImage == nullptr)
        return false;
    // Usage mode 6 pads: its one texture is the unscaled image at the device size.
    if (job.usageMode == 6)
        return Upload2DImage(device, job, job.textureID, *job.secondImage, job.width < job.secondImage->GetWidth() || job.height < job.secondImage->GetHeight());
    if (job.mainImage == nullptr || !Upload2DImage(device, job, job.textureID, *job.mainImage, false))
        return false;
    return !second || Upload2DImage(device, job, job.secondTexture, *job.secondImage, false);
}

// 2D textures return early because each of their images gets its sampler settings as it is
// uploaded; the other kinds share the call at the end. An unknown dimension is refused before the
// device is touched.
bool UploadToDevice(GfxDevice& device, TextureAsyncJob& job)
{
    const int dimension = job.GetDimension();
    const bool hasMips = (job.flags & kTextureUploadHasMips) != 0;
    if (dimension == kTexDim2D)
        return Upload2D(device, job);
    else if (dimension == kTexDimCUBE)
    {
        const uint64_t faceSize = job.imageSize;
        // Tested before the old texture is deleted, so a cube that does not fit its data leaves
        // the device as it was.
        if (job.imageCount != kUploadCubeFaces || job.width != job.height || uint64_t(job.dataSize) < faceSize * kUploadCubeFaces)
            return false;
        device.DeleteTexture(job.textureID);
        device.UploadTextureCube(job.textureID, job.data, size_t(faceSize), job.width, job.format, job.mipCount, 1);
    }
    else if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
    {
        if (!UploadVolumeOrArray(device, job, dimension))
            return false;
    }
    else
        return false;
    ApplyTextureSettings(job.samplerSettings, job.textureID, TextureDimension(dimension), hasMips, false, &device, job.colorSpace);
    return true;
}

// The last stop of a job whose read was done. It deletes the job whatever happened, so nothing may
// use arguments.userData afterwards.
int OnTextureUpload(GfxDevice& device, const AsyncUploadArguments& arguments)
{
    TextureAsyncJob& job = *static_cast<TextureAsyncJob*>(arguments.userData);
    if (!job.failed && !job.forgotten)
    {
        if (!UploadToDevice(device, job))
            ErrorString("AsyncResourceUpload failed.");
        if (!job.name.empty())
            device.SetTextureName(job.textureID, job.name.c_str());
    }
    DeleteJob(&job);
    return kAsyncUploadFinished;
}

bool QueueTextureUpload(Texture& texture, int mipsToSkip, int flags, AsyncUploadTicket& ticket)
{
    (void)flags; // the texture is always told, so a failure never reads as success
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return false;
    TextureAsyncJob* job = NuvroNew<TextureAsyncJob>(kMemTexture);
    texture.FillAsyncUploadRequest(*job, mipsToSkip, true);
    job->textureID = texture.GetTextureID();
    // The fill leaves out skipped mips of the count it packs.
    job->mipCount = std::max(int(job->settings & 0xFF), 1);
    job->usageMode = texture.GetUsageMode();
    // Stays 0 unless the device services can report the active colour space and it is 1; the
    // texture's own setting counts only then.
    job->colorSpace = GetGfxDeviceServices().getActiveColorSpace != nullptr && GetGfxDeviceServices().getActiveColorSpace() == 1 ? texture.GetColorSpace() : 0;
    job->samplerSettings = texture.GetSettings();
    if (texture.HasMipMap())
        job->flags |= kTextureUploadHasMips;
    // Textures of neither kind keep format 0 and count as not crunched.
    if (texture.Is<Texture2D>())
    {
        const Texture2D& texture2D = static_cast<const Texture2D&>(texture);
        job->textureFormat = texture2D.GetTextureFormat();
        job->crunched = IsCrunchedTextureFormat(job->textureFormat) || (texture2D.GetCreationFlags() & kTex2DCreateCrunched) != 0;
    }
    else if (const PixelBufferTexture* pixels = dynamic_cast<const PixelBufferTexture*>(&texture))
    {
        job->textureFormat = pixels->GetFormat();
        job->crunched = IsCrunchedTextureFormat(job->textureFormat);
    }
    // Crunched data is read as stored; other data is one image chain per image.
    const uint64_t readSize = job->crunched ? texture.GetStreamData().size : uint64_t(job->imageSize) * job->imageCount;
    // Nothing to read (a header that describes no pixels) or more than one read can hold.
    if (readSize == 0 || readSize > 0xFFFFFFFFull)
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", job->name.c_str(), job->path.c_str()).c_str());
        // Deleted directly, as the job is not listed yet and owns no buffers or images.
        NuvroDelete(job, kMemTexture);
        return false;
    }
    job->readSize = uint32_t(readSize);
    {
        // Listed before it is queued, since the job may end inside QueueUpload and would otherwise
        // be listed after its deletion. The lock is released first because the read completion
        // takes the same mutex.
        Mutex::AutoLock lock(s_NotifyMutex);
        s_LiveJobs.push_back(job);
    }
    AsyncUploadCallbacks callbacks;
    callbacks.readDone = &OnTextureDataRead;
    callbacks.upload = &OnTextureUpload;
    callbacks.userData = job;
    // The read may complete, and the job end, inside the call.
    ticket = manager->QueueUpload(job->path.c_str(), job->fileOffset, job->readSize, 0, callbacks);
    // Relies on a null ticket meaning that neither callback ran, since both can delete the job.
    if (ticket.IsNull())
    {
        DeleteJob(job);
        return false;
    }
    return true;
}

// Without a manager an upload counts as finished, so a caller that polls does not wait forever.
bool IsTextureUploadFinished(const AsyncUploadTicket& ticket)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    return manager == nullptr || manager->IsUploadDone(ticket);
}

// Returns at once without a manager or a device, as the upload needs both to go on.
void WaitForTextureUpload(const AsyncUploadTicket& ticket)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr || !HasGfxDevice())
        return;
    FinishUploadThroughDevice(*manager, GetGfxDevice(), ticket, CurrentAsyncUploadBufferSettings());
}

// Covers each live job of the texture, not just the one with the ticket. The jobs stay listed and
// queued; their own callbacks free them later.
void ForgetTexture(Texture& texture, const AsyncUploadTicket&)
{
    Mutex::AutoLock lock(s_NotifyMutex);
    for (TextureAsyncJob* job : s_LiveJobs)
        if (job->texture == &texture)
        {
            job->forgotten = true;
            job->texture = nullptr;
        }
}
} // namespace

// Texture reaches this code through these four functions only, so they are set together.
void InstallTextureAsyncUpload()
{
    Texture::AsyncUploadFunctions functions;
    functions.queue = &QueueTextureUpload;
    functions.isFinished = &IsTextureUploadFinished;
    functions.wait = &WaitForTextureUpload;
    functions.forget = &ForgetTexture;
    Texture::SetAsyncUploadFunctions(functions);
}

// Puts back default-constructed functions. Jobs already queued keep the callbacks they were given.
void UninstallTextureAsyncUpload()
{
    Texture::SetAsyncUploadFunctions(Texture::AsyncUploadFunctions());
}
