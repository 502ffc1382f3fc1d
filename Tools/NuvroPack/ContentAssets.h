#pragma once
// The engine assets of the game's content that the areas describe in code: animation
// clips that scale objects and fire events at given times, textures of given pixels and materials of given
// properties. Each is checked before it is made; what cannot be right is refused with
// its reason.

#include <string>
#include <vector>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

class AnimationClip;
class Material;
class Object;
class Texture2D;

// The path of the child a content clip's one curve holds still: no object of the content
// is named so, so the curve moves nothing.
inline constexpr const char* kContentClipTimePath = "Content Clip Time";
// Each side of a content texture is 1 to this many pixels.
inline constexpr int32_t kLargestContentTextureSide = 4096;

// A clip of the seconds (looping or not) that sets the scales of its curves and fires the
// events in the order of their times; an event refers to the native object given for it
// (references[i] for events[i]; none past the list or for null). Null with the reason
// when the seconds are no positive finite number, there is neither an event nor a curve
// (a state without a clip does that), an event names no method or lies outside the clip,
// a curve has no key, a key lies outside the clip, not after the one before or has no
// finite scale, or two curves have one path.
AnimationClip* NewContentAnimationClip(const std::string& name, float seconds, bool loop, const std::vector<GameContentWriter::ClipEvent>& events,
                                       std::string& error, const std::vector<Object*>& references = {},
                                       const std::vector<GameContentWriter::ScaleCurve>& scaleCurves = {});
// An RGBA32 texture of the pixels (the bottom row first), bilinear, clamped, without
// smaller levels; null with the reason when a side is outside 1 to the largest or the
// pixels are not width x height.
Texture2D* NewContentTexture(const std::string& name, int32_t width, int32_t height, const std::vector<NuvroEngine::Color32>& pixels, std::string& error);
// A material without a shader yet that stores the properties; a texture property shows
// the native texture given for it (textures[i] for properties[i], null for the others).
// Null with the reason when a property has no name or is there twice, or a texture
// property has no texture.
Material* NewContentMaterial(const std::string& name, const std::vector<GameContentWriter::MaterialProperty>& properties,
                             const std::vector<Texture2D*>& textures, std::string& error);
