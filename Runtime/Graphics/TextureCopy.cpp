/*
 * Copies texture contents between textures, as a whole, by element, by mip level or by rectangle,
 * and converts formats by drawing. A copy first validates both textures, then updates the
 * destination's CPU bytes when both sides keep some, and last issues the device copy, so the two
 * stay in step. The element overload runs the mip overload once per level, and the shared checks
 * also create render textures that do not exist yet. ConvertTexture works on the device alone: it
 * draws the source into a pooled temporary of a matching render format, copies that into the
 * destination and returns the temporary to the pool. The one piece of shared state is a
 * replaceable hook that may supply a camera's frame to the whole-texture copy.
 */
#include "Runtime/Graphics/TextureCopy.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The CPU bytes of one element (a volume has one, whatever the element), or null; a
// shared 2D image is made private first, since the copy writes into it.
uint8_t* ElementData(Texture& texture, int element, TextureFormat& format)
{
    // Reset first, so a caller that gets null never sees a format left over from an earlier call.
    format = -1;
    if (Texture2D* image = dynamic_cast<Texture2D*>(&texture))
    {
        // Checked before unsharing, so a texture without CPU bytes leaves here unchanged.
        if (image->GetImageDataRecord() == nullptr || image->GetImageDataRecord()->GetData() == nullptr)
            return nullptr;
        // Has to come before the record is fetched for use: a record or pointer taken earlier
        // could still be the shared one. It happens for a copy's source as well, since this
        // function does not know which side it serves.
        image->UnshareImageData();
        const SharedTextureData* record = image->GetImageDataRecord();
        format = image->GetStoredFormat();
        // Images lie one after another, each GetImageSize bytes long: with 1000 bytes per image,
        // element 2 starts at byte 2000. The element is not range-checked here; callers pass 0 or
        // have run CheckCopyTextureElements. The 64-bit product keeps large textures from
        // overflowing.
        return record->GetData() + record->GetImageSize() * uint64_t(element);
    }
    if (Texture2DArray* array = dynamic_cast<Texture2DArray*>(&texture))
    {
        if (array->GetWritableImageData() == nullptr)
            return nullptr;
        format = array->GetFormat();
        return array->GetWritableImageData() + array->GetSliceSize() * uint64_t(element);
    }
    if (Texture3D* volume = dynamic_cast<Texture3D*>(&texture))
    {
        if (volume->GetWritableImageData() == nullptr)
            return nullptr;
        format = volume->GetFormat();
        return volume->GetWritableImageData();
    }
    // Any other kind, a render texture among them, has no CPU side here, and its copies happen on
    // the device only.
    return nullptr;
}

// Halves once per level and never drops below one pixel: 256 at mip 3 is 32, 5 at mip 1 is 2, and
// 4 at mip 3 would be 0 and becomes 1. Without that floor, the narrow side of a long texture would
// vanish in its last levels.
int LevelSize(int size, int mip)
{
    return std::max(1, size >> mip);
}

// The device copies take the whole level of a volume: its element is 0.
int DeviceElement(const Texture& texture, int element)
{
    return texture.GetDimension() == kTexDim3D ? 0 : element;
}

// One CPU level of an element as an image; false when the texture keeps no CPU bytes.
bool LevelImage(Texture& texture, int element, int mip, ImageReference& out, uint64_t& bytes, TextureFormat& format)
{
    uint8_t* data = ElementData(texture, element, format);
    if (data == nullptr)
        return false;
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int levelWidth = LevelSize(width, mip);
    const int levelHeight = LevelSize(height, mip);
    // The offset is derived from the full-size dimensions, because it has to skip all the larger
    // levels, while the size and row length below come from the level's own dimensions.
    data += CalculateMipMapOffset(width, height, format, mip);
    bytes = CalculateImageSizeForFormat(levelWidth, levelHeight, format);
    out = ImageReference(levelWidth, levelHeight, GetBytesForTextureFormatRow(levelWidth, format), format, data);
    return true;
}

// Both sides' CPU levels, when both keep CPU bytes.
struct LevelPair
{
    ImageReference source, destination;
    uint64_t sourceBytes = 0, destinationBytes = 0;
    TextureFormat sourceFormat = -1, destinationFormat = -1;

    // Fills both sides, source first. If the source has no CPU bytes the destination is not looked
    // at, and so not unshared either. After false the members may be half filled and must not be
    // used.
    bool Find(Texture& from, int fromElement, int fromMip, Texture& to, int toElement, int toMip)
    {
        return LevelImage(from, fromElement, fromMip, source, sourceBytes, sourceFormat) &&
               LevelImage(to, toElement, toMip, destination, destinationBytes, destinationFormat);
    }
};

void CopyElementOnDevice(const Texture& source, int sourceElement, int sourceMip, const Texture& destination, int destinationElement, int destinationMip)
{
    // Without a graphics device nothing happens and nothing is reported; the callers still return
    // true, with only the CPU side copied.
    if (HasGfxDevice())
        GetGfxDevice().CopyTextureElement(source.GetTextureID(), DeviceElement(source, sourceElement), sourceMip, source.CountMipmaps(),
                                          destination.GetTextureID(), DeviceElement(destination, destinationElement), destinationMip,
                                          destination.CountMipmaps());
}

// True for anything that is not a render texture. A render texture is created on demand and then
// judged by its surfaces: either one is enough, so a depth-only target passes, and having neither
// means the creation failed.
bool CreateIfRenderTexture(Texture& texture)
{
    RenderTexture* target = dynamic_cast<RenderTexture*>(&texture);
    if (target == nullptr)
        return true;
    target->CreateIfNeeded();
    return target->GetColorSurface() != nullptr || target->GetDepthSurface() != nullptr;
}

// Logs the compressed-format note of a CPU mirror that cannot convert; false when there is one.
bool CheckUncompressedMirror(TextureFormat sourceFormat, TextureFormat destinationFormat, int sourceID, int destinationID)
{
    // The source is tested first, so two compressed formats give one warning, not two. What false
    // means is up to the caller: the mip overload gives up, while the region overload skips its
    // CPU copy and carries on to the device.
    if (IsCompressedTextureFormat(sourceFormat))
    {
        WarningStringObject(FormatString("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format %i)",
                                         int(sourceFormat)).c_str(),
                            sourceID);
        return false;
    }
    if (IsCompressedTextureFormat(destinationFormat))
    {
        WarningStringObject(FormatString("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (destination texture format %i)",
                                         int(destinationFormat)).c_str(),
                            destinationID);
        return false;
    }
    return true;
}
}  // namespace

// A volume's elements are its depth slices, counted at full size whatever the mip level. Any other
// texture reports its image count, which for a cube is its faces.
int GetTextureElementCount(const Texture& texture)
{
    if (const Texture3D* volume = dynamic_cast<const Texture3D*>(&texture))
        return volume->GetDataDepth();
    return texture.GetImageCount();
}

// The gate in front of every copy and conversion. Besides testing for null it has a side effect:
// render textures on either side are created here, so that later steps find a surface to read or
// write. Both null tests must precede the creation, which dereferences the pointers.
bool CheckCopyTextureTargets(Texture* source, Texture* destination)
{
    if (source == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null destination texture");
        return false;
    }
    if (!CreateIfRenderTexture(*source))
    {
        ErrorString("Graphics.CopyTexture source render texture could not be created.");
        return false;
    }
    if (!CreateIfRenderTexture(*destination))
    {
        ErrorString("Graphics.CopyTexture destination render texture could not be created.");
        return false;
    }
    return true;
}

// Adds range checks to CheckCopyTextureTargets, which has to run first because everything after it
// dereferences both textures. Valid mips and elements run from 0 to the count minus one. Sizes and
// formats are left to the callers, whose rules differ.
bool CheckCopyTextureElements(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement, int destinationMip)
{
    if (!CheckCopyTextureTargets(source, destination))
        return false;
    const int sourceID = source->GetInstanceID();
    const int destinationID = destination->GetInstanceID();
    if (sourceMip < 0 || sourceMip >= source->CountMipmaps())
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip, source->CountMipmaps()).c_str(),
                          sourceID);
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination->CountMipmaps())
    {
        ErrorStringObject(
            FormatString("Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)", destinationMip, destination->CountMipmaps()).c_str(),
            destinationID);
        return false;
    }
    const int sourceElements = GetTextureElementCount(*source);
    if (sourceElement < 0 || sourceElement >= sourceElements)
    {
        ErrorStringObject(
            FormatString("Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)", sourceElement, sourceElements).c_str(),
            sourceID);
        return false;
    }
    const int destinationElements = GetTextureElementCount(*destination);
    if (destinationElement < 0 || destinationElement >= destinationElements)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)", destinationElement,
                                       destinationElements)
                              .c_str(),
                          destinationID);
        return false;
    }
    // Only a copy of a level onto itself is refused. One texture may be both source and
    // destination as long as the element or the mip differs, for example mip 0 to mip 1.
    if (source->GetTextureID() == destination->GetTextureID() && sourceElement == destinationElement && sourceMip == destinationMip)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).",
                                       sourceElement, sourceMip, destinationElement, destinationMip)
                              .c_str(),
                          sourceID);
        return false;
    }
    return true;
}

namespace
{
// Null until SetCurrentFrameCopier is called, and null turns the camera-frame path off. Only the
// whole-texture CopyTexture reads it, and nothing here locks it.
CurrentFrameCopier s_CurrentFrameCopier = nullptr;
}

void SetCurrentFrameCopier(CurrentFrameCopier copier)
{
    s_CurrentFrameCopier = copier;
}

// Copies all elements and all mips. The steps run from refusals that touch nothing, through the
// CPU bytes, to the device copy, so a mismatch found on the way leaves both textures' contents as
// they were. Bytes are moved as they are, with no format conversion.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!CheckCopyTextureTargets(source, destination))
        return false;
    // A camera's frame goes straight into a destination that keeps its pixels, which is
    // then uploaded.
    Texture2D* frameDestination = dynamic_cast<Texture2D*>(destination);
    TextureFormat frameFormat = -1;
    // ElementData runs only when a hook is set and the destination is a Texture2D, because it also
    // unshares that texture. Null, from either cause, means the ordinary copy.
    uint8_t* frameBytes = s_CurrentFrameCopier != nullptr && frameDestination != nullptr ? ElementData(*frameDestination, 0, frameFormat) : nullptr;
    if (frameBytes != nullptr)
    {
        // One image's size, not that of all images: it tells the hook how many bytes it has to
        // work with.
        const uint64_t frameSize = frameDestination->GetImageDataRecord()->GetImageSize();
        const CurrentFrameCopy copy = s_CurrentFrameCopier(*source, frameFormat, frameBytes, frameSize);
        // The hook has three outcomes. A failure ends the copy, kCopied leads to the upload, and
        // any other answer falls through to the ordinary path. All of this precedes the dimension,
        // size and mip checks below, so a frame copied by the hook is not held to them.
        if (copy == CurrentFrameCopy::kFailed)
            return false;
        if (copy == CurrentFrameCopy::kCopied)
        {
            frameDestination->Apply(false, false);
            return true;
        }
    }
    const int sourceID = source->GetInstanceID();
    if (source->GetDimension() != destination->GetDimension())
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)", int(source->GetDimension()),
                                       int(destination->GetDimension()))
                              .c_str(),
                          sourceID);
        return false;
    }
    const int sourceElements = GetTextureElementCount(*source);
    const int destinationElements = GetTextureElementCount(*destination);
    // The GPU sizes are compared because they govern the device copy. The CPU buffers get their
    // own comparison further down, by byte count.
    if (source->GetGPUWidth() != destination->GetGPUWidth() || source->GetGPUHeight() != destination->GetGPUHeight() || sourceElements != destinationElements)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)", source->GetGPUWidth(),
                                       source->GetGPUHeight(), sourceElements, destination->GetGPUWidth(), destination->GetGPUHeight(), destinationElements)
                              .c_str(),
                          sourceID);
        return false;
    }
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        ErrorStringObject(
            FormatString("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", source->CountMipmaps(), destination->CountMipmaps()).c_str(),
            sourceID);
        return false;
    }
    // Compares texture IDs rather than pointers, so two objects that stand for one device texture
    // are refused too.
    if (source->GetTextureID() == destination->GetTextureID())
    {
        ErrorStringObject("Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.", sourceID);
        return false;
    }

    // The CPU mirror: every image of a 2D texture (the six faces of a cube), an array's or
    // a volume's whole buffer.
    uint8_t* sourceBytes = nullptr;
    uint8_t* destinationBytes = nullptr;
    uint64_t sourceSize = 0, destinationSize = 0;
    Texture2D* sourceImage = dynamic_cast<Texture2D*>(source);
    Texture2D* destinationImage = dynamic_cast<Texture2D*>(destination);
    if (sourceImage != nullptr && destinationImage != nullptr)
    {
        // Filled in by both calls and then ignored: compatibility is judged by byte count alone.
        // Two different formats of equal size are therefore copied byte for byte without
        // reordering channels.
        TextureFormat format = -1;
        sourceBytes = ElementData(*sourceImage, 0, format);
        destinationBytes = ElementData(*destinationImage, 0, format);
        const auto allImagesSize = [](const Texture2D& image) {
            const SharedTextureData& record = *image.GetImageDataRecord();
            // A record that reports no images still counts as one. Six faces of 1000 bytes give
            // 6000.
            return record.GetImageSize() * uint64_t(std::max(record.GetImageCount(), 1));
        };
        // The size is asked for only when there are bytes, since the lambda dereferences the image
        // data record, which can be null otherwise.
        sourceSize = sourceBytes != nullptr ? allImagesSize(*sourceImage) : 0;
        destinationSize = destinationBytes != nullptr ? allImagesSize(*destinationImage) : 0;
    }
    else
    {
        PixelBufferTexture* sourcePixels = dynamic_cast<PixelBufferTexture*>(source);
        PixelBufferTexture* destinationPixels = dynamic_cast<PixelBufferTexture*>(destination);
        const bool arrays = dynamic_cast<Texture2DArray*>(source) != nullptr && dynamic_cast<Texture2DArray*>(destination) != nullptr;
        const bool volumes = dynamic_cast<Texture3D*>(source) != nullptr && dynamic_cast<Texture3D*>(destination) != nullptr;
        // Both sides must be of the same kind before the two cast pointers are used; for other
        // textures they may be null. Anything else, such as a pair of render textures, leaves the
        // byte pointers null and goes to the device alone.
        if (arrays || volumes)
        {
            sourceBytes = sourcePixels->GetWritableImageData();
            destinationBytes = destinationPixels->GetWritableImageData();
            sourceSize = sourcePixels->GetDataSize();
            destinationSize = destinationPixels->GetDataSize();
        }
    }
    // When only one side keeps CPU bytes this step is skipped without a message, and the
    // destination's CPU bytes, if it has any, keep their old contents.
    if (sourceBytes != nullptr && destinationBytes != nullptr)
    {
        // Tested before either copy, so a mismatch changes neither the CPU bytes nor the device
        // texture.
        if (sourceSize != destinationSize)
        {
            ErrorStringObject(FormatString("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)",
                                           int(sourceSize), int(destinationSize))
                                  .c_str(),
                              sourceID);
            return false;
        }
        std::memmove(destinationBytes, sourceBytes, size_t(sourceSize));
    }
    if (HasGfxDevice())
        GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

// Copies one element with its full mip chain. The first check uses mip 0 just to validate the
// elements before the mip counts are compared; the counts must match because each level goes to
// the level of the same number.
bool CopyTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    if (!CheckCopyTextureElements(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        ErrorStringObject(
            FormatString("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", source->CountMipmaps(), destination->CountMipmaps()).c_str(),
            source->GetInstanceID());
        return false;
    }
    for (int mip = 0; mip < source->CountMipmaps(); ++mip)
    {
        // Each level is validated again by the mip overload. A refusal partway, for instance over
        // sizes, ends the loop with the earlier levels already copied.
        if (!CopyTexture(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    }
    return true;
}

// Copies one whole level of one element. The two mips may differ as long as the levels are equally
// large: mip 1 of a 256-pixel texture fits mip 0 of a 128-pixel one.
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement, int destinationMip)
{
    if (!CheckCopyTextureElements(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int sourceWidth = LevelSize(source->GetGPUWidth(), sourceMip), sourceHeight = LevelSize(source->GetGPUHeight(), sourceMip);
    const int destinationWidth = LevelSize(destination->GetGPUWidth(), destinationMip);
    const int destinationHeight = LevelSize(destination->GetGPUHeight(), destinationMip);
    if (sourceWidth != destinationWidth || sourceHeight != destinationHeight)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sourceWidth, sourceHeight, destinationWidth,
                                       destinationHeight)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    LevelPair levels;
    if (levels.Find(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip))
    {
        // Equal byte counts are taken as the same layout and copied raw, which also lets
        // compressed levels through: a 64 by 64 DXT5 level is 4096 bytes on both sides. With
        // unequal counts, such as RGBA32 at 16384 bytes against RGB24 at 12288, the blit converts
        // pixel by pixel. That cannot be done with a compressed format, so such a pair is refused
        // before the device copy.
        if (levels.sourceBytes == levels.destinationBytes)
            std::memmove(levels.destination.GetImageData(), levels.source.GetImageData(), size_t(levels.sourceBytes));
        else if (!CheckUncompressedMirror(levels.sourceFormat, levels.destinationFormat, source->GetInstanceID(), destination->GetInstanceID()))
            return false;
        else
            BlitImage(levels.destination, levels.source, kImageBlitCopy);
    }
    CopyElementOnDevice(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip);
    return true;
}

// Copies a rectangle within one level on each side. Coordinates and sizes are in pixels of the
// chosen mip, not of the full-size texture, and the rectangle is not scaled.
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height, Texture* destination,
                 int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    if (!CheckCopyTextureElements(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int sourceID = source->GetInstanceID();
    // The sums below cannot catch negatives by themselves: x -4 with width 8 ends at 4 and would
    // look in range. A width or height of zero is let through.
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)",
                                       sourceX, sourceY, width, height, destinationX, destinationY)
                              .c_str(),
                          sourceID);
        return false;
    }
    const int sourceWidth = LevelSize(source->GetGPUWidth(), sourceMip), sourceHeight = LevelSize(source->GetGPUHeight(), sourceMip);
    // 64-bit sums: a coordinate near the int limit must not wrap into range.
    if (int64_t(sourceX) + width > sourceWidth || int64_t(sourceY) + height > sourceHeight)
    {
        ErrorStringObject(FormatString("Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)",
                                       sourceX, sourceY, width, height, sourceMip)
                              .c_str(),
                          sourceID);
        return false;
    }
    // The destination is measured at its own mip. A 256-wide texture at mip 2 is 64 wide, so x 60
    // with width 4 just fits and width 5 does not.
    if (int64_t(destinationX) + width > LevelSize(destination->GetGPUWidth(), destinationMip) ||
        int64_t(destinationY) + height > LevelSize(destination->GetGPUHeight(), destinationMip))
    {
        ErrorStringObject(
            FormatString("Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)",
                         destinationX, destinationY, width, height, destinationMip)
                .c_str(),
            destination->GetInstanceID());
        return false;
    }
    LevelPair levels;
    // Compressed data cannot be cut into rectangles: the CPU copy is skipped, the device copy still runs.
    if (levels.Find(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip) &&
        CheckUncompressedMirror(levels.sourceFormat, levels.destinationFormat, sourceID, destination->GetInstanceID()))
    {
        const ImageReference from = levels.source.ClipImage(sourceX, sourceY, width, height);
        const ImageReference to = levels.destination.ClipImage(destinationX, destinationY, width, height);
        // The rectangle was checked against the GPU size, while these images have the size of the
        // CPU data. A clipped image without data therefore only skips the CPU copy and is not an
        // error.
        if (from.GetImageData() != nullptr && to.GetImageData() != nullptr)
            BlitImage(to, from, kImageBlitCopy);
    }
    if (!source->IsDepthTexture())
    {
        if (HasGfxDevice())
            GetGfxDevice().CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip, source->CountMipmaps(), sourceX, sourceY, width, height,
                                             destination->GetTextureID(), destinationElement, destinationMip, destination->CountMipmaps(), destinationX,
                                             destinationY);
        return true;
    }
    // A depth resource copies only whole levels.
    if (sourceX != 0 || sourceY != 0 || destinationX != 0 || destinationY != 0 || width != sourceWidth || height != sourceHeight)
    {
        ErrorStringObject("Graphics.CopyTexture called with depth resource with region not fitting whole subresource", sourceID);
        return false;
    }
    // By now the rectangle is known to start at the origin on both sides and to cover the full
    // source level, so the whole-level device copy does the job.
    CopyElementOnDevice(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip);
    return true;
}

namespace
{
// The texture format of any texture kind, or -1.
TextureFormat TextureFormatOf(const Texture& texture)
{
    if (const Texture2D* image = dynamic_cast<const Texture2D*>(&texture))
        return image->GetStoredFormat();
    if (const PixelBufferTexture* pixels = dynamic_cast<const PixelBufferTexture*>(&texture))
        return pixels->GetFormat();
    // Render textures end up here. The conversion table has no entry for -1, so such a destination
    // is refused as unsupported.
    return -1;
}

// The render-texture format a conversion renders a texture format into; -1 for none.
RenderTextureFormat ConversionTargetFormat(TextureFormat format)
{
    struct Entry
    {
        TextureFormat texture;
        RenderTextureFormat target;
    };
    // Several texture formats may share a target, as 3, 4 and 5 do. The lookup is a linear search
    // that takes the first match, so each texture format should have one row, and the order of
    // rows does not matter otherwise.
    static const Entry kTable[] = {{2, 5}, {3, 0}, {4, 0}, {5, 0}, {6, 2}, {7, 4}, {9, 28}, {13, 5}, {15, 15}, {16, 13},
                                   {17, 2}, {18, 14}, {19, 12}, {20, 11}, {62, 25}, {63, 16}};
    for (const Entry& entry : kTable)
        if (entry.texture == format)
            return entry.target;
    return -1;
}

// Puts the device's sRGB-write state back when the conversion ends.
class SRGBWriteScope
{
public:
    // The old state is read in the initialiser list, before the body overwrites it; the other way
    // round there would be nothing to restore.
    SRGBWriteScope(GfxDevice& device, bool sRGB) : m_Device(device), m_Saved(device.GetSRGBWrite()) { device.SetSRGBWrite(sRGB); }
    // Runs on every way out of the scope, including the early returns after a refusal.
    ~SRGBWriteScope() { m_Device.SetSRGBWrite(m_Saved); }
    // Not copyable, because a second object would restore the state again at a time of its own.
    SRGBWriteScope(const SRGBWriteScope&) = delete;
    SRGBWriteScope& operator=(const SRGBWriteScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved;
};

// Draws one cube face of the source into the same face of the target.
void BlitCubeFace(Texture& source, RenderTexture& target, int face, int32_t faceIndexName)
{
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    // A material of 0 stands for none, whether the function pointer is missing or returns 0, and
    // nothing is then drawn.
    const int32_t material = blits.getConvertTextureMaterial != nullptr ? blits.getConvertTextureMaterial() : 0;
    // The face travels twice: as a float in the global shader properties, and as an argument to
    // the blit. The property has to be set before the draw, and it keeps its value afterwards.
    if (ShaderPassContext* global = GetGlobalShaderPassContext())
        global->properties.SetFloat(faceIndexName, float(face));
    if (material != 0 && blits.blitWithMaterial != nullptr)
        blits.blitWithMaterial(&source, &target, 0, material, 0, kBlitSetRenderTarget | kBlitBindMainTexture, face, Vector2f(1, 1), Vector2f(0, 0),
                               nullptr);
}

// Renders the source into a temporary render texture of the destination's format; null
// after a refusal.
RenderTexture* RenderToConversionTarget(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    // Only level 0 is validated and drawn; the other mips are made later by ConvertTexture. On
    // success the caller owns the returned buffer and must give it back to the pool.
    if (!CheckCopyTextureElements(source, sourceElement, 0, destination, destinationElement, 0))
        return nullptr;
    const TextureFormat format = TextureFormatOf(*destination);
    const RenderTextureFormat targetFormat = ConversionTargetFormat(format);
    // The test for a negative value comes first, so that -1 is never handed to the format lookup.
    // An entry in the table is not enough: the device must also be able to render to the format.
    const bool renderable = targetFormat >= 0 &&
        GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatForRenderTextureFormat(targetFormat, false), kUsageRender, 0);
    if (!renderable)
    {
        ErrorStringObject(FormatString("Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the device does not "
                                       "support this format as a rendertarget format.",
                                       int(format))
                              .c_str(),
                          destination->GetInstanceID());
        return nullptr;
    }
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr || !HasGfxDevice())
        return nullptr;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const bool linear = services.getActiveColorSpace != nullptr && services.getActiveColorSpace() == 1;
    // True only with active colour space 1 and a destination of colour space 1. The same flag
    // picks the pool's read-write argument and the device's write state below, which keeps the
    // buffer and the drawing in agreement.
    const bool sRGB = linear && destination->GetColorSpace() == 1;
    const int sourceDimension = source->GetDimension();
    const int destinationDimension = destination->GetDimension();
    // The mips are generated once the drawing is done, so the temporary does not make
    // its own (the pool keeps automatic generation only when asked for it).
    uint32_t flags = kTempBufferCreatedFromScript;
    // The temporary is a cube only when the source is one and the destination can take its faces.
    // A 2D source gets a flat buffer.
    if (sourceDimension == kTexDimCUBE && (destinationDimension == kTexDimCUBE || destinationDimension == kTexDimCubeArray))
        flags |= kTempBufferCube;
    if (destination->HasMipMap())
        flags |= kTempBufferMipMaps;
    RenderTexture* target = pool->GetTempBuffer(destination->GetDataWidth(), destination->GetDataHeight(), 0, targetFormat, sRGB ? 2 : 1, flags, 1);
    if (target == nullptr)
        return nullptr;

    GfxDevice& device = GetGfxDevice();
    // Begins once the buffer is in hand and ends when this function returns, so the mip generation
    // and copies in ConvertTexture run with the previous state back in place.
    SRGBWriteScope sRGBWrite(device, sRGB);
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    if (sourceDimension == kTexDim2D)
    {
        if (blits.blitTexture != nullptr)
            blits.blitTexture(source, target, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
    }
    else if (sourceDimension == kTexDimCUBE)
    {
        const int32_t faceIndexName = GetPropertyNameID("_faceIndex");
        if (destinationDimension == kTexDimCUBE)
        {
            // All six faces are drawn although one call converts a single element; ConvertTexture
            // then copies only the face at sourceElement.
            for (int face = 0; face < 6; ++face)
                BlitCubeFace(*source, *target, face, faceIndexName);
        }
        else if (destinationDimension == kTexDimCubeArray)
        {
            // Only the requested face is drawn, into the face with the same index, which is where
            // ConvertTexture reads it.
            BlitCubeFace(*source, *target, sourceElement, faceIndexName);
        }
        else
        {
            ErrorStringObject(FormatString("Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)",
                                           sourceDimension, destinationDimension)
                                  .c_str(),
                              source->GetInstanceID());
            // The caller sees only null and cannot release the buffer, so it has to go back to the
            // pool here.
            pool->ReleaseTempBuffer(target);
            return nullptr;
        }
    }
    else
    {
        // Nothing draws other kinds of source: the target would hold undefined contents.
        ErrorStringObject(FormatString("Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)",
                                       sourceDimension, destinationDimension)
                              .c_str(),
                          source->GetInstanceID());
        pool->ReleaseTempBuffer(target);
        return nullptr;
    }
    return target;
}
} // namespace

// Converts one element into another texture's format by drawing it. Only the device texture
// changes: the destination's CPU bytes, if it keeps any, are not updated. The capability test
// comes first because the last step copies from a render texture into an ordinary one.
bool ConvertTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    // Null has not been ruled out yet, and the first message below needs an ID, so a missing
    // source is reported with 0.
    const int sourceID = source != nullptr ? source->GetInstanceID() : 0;
    if ((GetGraphicsCaps().copyTextureSupport & kCopyTextureRenderTextureToTexture) == 0)
    {
        ErrorStringObject("Graphics.ConvertTexture is not supported on the target device.", sourceID);
        return false;
    }
    // The cast of a null destination is null too, so it passes this test and is reported by
    // CheckCopyTextureTargets below.
    if (dynamic_cast<RenderTexture*>(destination) != nullptr)
    {
        ErrorStringObject("Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.", destination->GetInstanceID());
        return false;
    }
    if (!CheckCopyTextureTargets(source, destination))
        return false;
    RenderTexture* target = RenderToConversionTarget(source, sourceElement, destination, destinationElement);
    if (target == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (destination->HasMipMap())
    {
        // Has to follow the drawing, since the smaller levels are computed from level 0. Generated
        // earlier, they would hold whatever the pooled buffer contained before.
        target->GenerateMips();
        const int mips = target->CountMipmaps();
        // The temporary was made with the destination's size, so its mip count serves for both
        // sides and each level goes to the same level.
        for (int mip = 0; mip < mips; ++mip)
            device.CopyTextureElement(target->GetTextureID(), sourceElement, mip, mips, destination->GetTextureID(), destinationElement, mip, mips);
    }
    else
    {
        // Level 0 of a chain of one. The temporary is indexed by the source element, because a
        // cube face was drawn into the face of the same number: face 3 is read from face 3, then
        // written to destinationElement.
        device.CopyTextureElement(target->GetTextureID(), sourceElement, 0, 1, destination->GetTextureID(), destinationElement, 0, 1);
    }
    // Released only after the last copy has been issued, because from here on the pool may hand
    // the buffer to someone else.
    GetRenderBufferManager()->ReleaseTempBuffer(target);
    return true;
}
