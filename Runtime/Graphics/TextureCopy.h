#pragma once
// Copies between textures of any kind, done by the graphics device and mirrored in the
// CPU copies of readable textures: the whole texture, one element (cube face, array
// slice, volume) with all its mips, one element at one mip, or a rectangle of one.
// Every refusal logs its error (the compressed-format notes are warnings) and returns
// false; nothing reaches the device after a refusal. The messages carry the script name
// "Graphics.CopyTexture".
//
// Conversion renders the source into a temporary render texture of the destination's
// format with the blits (GraphicsBlit.h) and copies the result on the device, every mip
// of it when the destination has mips; its messages carry "Graphics.ConvertTexture".

class Texture;

bool CopyTexture(Texture* source, Texture* destination);

// The copy of a camera's current frame, which lives outside the texture's own pixels, into
// the pixel buffer of a texture that keeps its pixels in memory. The module of camera
// textures installs it; it answers kNotAFrameSource for any other source.
enum class CurrentFrameCopy
{
    kNotAFrameSource,
    kCopied,
    kFailed,
};
typedef CurrentFrameCopy (*CurrentFrameCopier)(Texture& source, TextureFormat format, uint8_t* buffer, uint64_t size);
void SetCurrentFrameCopier(CurrentFrameCopier copier);
bool CopyTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement);
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement, int destinationMip);
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height, Texture* destination,
                 int destinationElement, int destinationMip, int destinationX, int destinationY);

bool ConvertTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement);

// Both present; render textures are created when their surfaces are missing.
bool CheckCopyTextureTargets(Texture* source, Texture* destination);
// The targets, then mips and elements in range and not one and the same element.
bool CheckCopyTextureElements(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement, int destinationMip);

// Elements of a texture: 6 for a cube, 6 x N for a cube array, the slices of an array,
// the depth of a volume, else 1.
int GetTextureElementCount(const Texture& texture);
