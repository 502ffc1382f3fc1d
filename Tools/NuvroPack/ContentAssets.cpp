/*
 * Builds native animation clips, textures and materials from the plain values in which the game's
 * content describes them. Each maker checks all its input first and creates its object only after
 * the last check, so a refused call leaves nothing behind to destroy. Callers should go by the
 * null result and not by the error text, which a successful call may leave as it was. Lists that
 * belong together, events with references and properties with textures, are matched by index, so
 * their order must be kept up to the call.
 */
#include "Tools/NuvroPack/ContentAssets.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// The reason a scale curve of the clip cannot be right, or empty.
std::string ScaleCurveFault(const std::string& name, float seconds, const std::vector<GameContentWriter::ScaleCurve>& curves)
{
    // The first fault found is the one reported, so the order of the checks decides which reason a
    // curve with several faults gets.
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const GameContentWriter::ScaleCurve& curve = curves[i];
        const std::string shown = curve.path.empty() ? "of its own object" : "of " + curve.path;
        // Each curve is compared only with those before it, so a pair is looked at once and a
        // curve never meets itself. Two curves for Window at 0 and 1 are caught at i = 1, j = 0.
        for (size_t j = 0; j < i; ++j)
            if (curves[j].path == curve.path)
                return "the clip " + name + " has two scale curves " + shown;
        if (curve.keys.empty())
            return "the scale curve " + shown + " of the clip " + name + " has no key";
        for (size_t k = 0; k < curve.keys.size(); ++k)
        {
            const GameContentWriter::ScaleKey& key = curve.keys[k];
            // Keys exactly at 0 and at the clip's end are allowed. The finite test is needed for
            // NaN, which is neither below 0 nor above the seconds and would pass both comparisons.
            if (!std::isfinite(key.time) || key.time < 0.0f || key.time > seconds)
                return "a key of the scale curve " + shown + " of the clip " + name + " lies outside its " + std::to_string(seconds) + " seconds";
            // Times must strictly rise, so a second key at 0.5 after one at 0.5 is refused as
            // well. The test of k keeps the first key from looking at one before it.
            if (k > 0 && !(key.time > curve.keys[k - 1].time))
                return "a key of the scale curve " + shown + " of the clip " + name + " does not come after the one before";
            if (!std::isfinite(key.scale.x) || !std::isfinite(key.scale.y) || !std::isfinite(key.scale.z))
                return "a key of the scale curve " + shown + " of the clip " + name + " has no finite scale";
        }
    }
    // Empty means no fault; the caller tests for just that.
    return "";
}
} // namespace

AnimationClip* NewContentAnimationClip(const std::string& name, float seconds, bool loop, const std::vector<GameContentWriter::ClipEvent>& events,
                                       std::string& error, const std::vector<Object*>& references,
                                       const std::vector<GameContentWriter::ScaleCurve>& scaleCurves)
{
    // NaN and infinity are refused along with zero and negative lengths; the later range checks
    // rely on a finite length.
    if (!std::isfinite(seconds) || !(seconds > 0.0f))
    {
        error = "the clip " + name + " lasts no positive number of seconds";
        return nullptr;
    }
    // Without an event or a curve the clip would be a state of its seconds.
    if (events.empty() && scaleCurves.empty())
    {
        error = "the clip " + name + " fires no event and scales nothing (a state without a clip lasts its seconds)";
        return nullptr;
    }
    // This also clears the error when the curves are right.
    error = ScaleCurveFault(name, seconds, scaleCurves);
    if (!error.empty())
        return nullptr;
    for (const GameContentWriter::ClipEvent& event : events)
    {
        // The name is checked before the time because the message about the time uses it.
        if (event.method.empty())
        {
            error = "an event of the clip " + name + " names no method";
            return nullptr;
        }
        // Both ends count as inside: a clip of 0.5 seconds may fire at 0 and at 0.5.
        if (!std::isfinite(event.time) || event.time < 0.0f || event.time > seconds)
        {
            error = "the event " + event.method + " of the clip " + name + " lies outside its " + std::to_string(seconds) + " seconds";
            return nullptr;
        }
    }
    // Nothing below can refuse any more, so there is no path that would have to destroy the clip
    // again.
    AnimationClip* clip = NewObject<AnimationClip>();
    clip->SetName(name.c_str());
    clip->m_Settings.startTime = 0.0f;
    clip->m_Settings.stopTime = seconds;
    clip->m_Settings.loopTime = loop;
    // The clip keeps its events in the order of their times.
    std::vector<size_t> order(events.size());
    // Places are sorted instead of the events themselves, so that i still finds the object given
    // for the event in references. Times 0.75, 0.25 and 0.5 give the order 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The sort is stable, so events at the same time keep the order they were given in.
    std::stable_sort(order.begin(), order.end(), [&events](size_t a, size_t b) { return events[a].time < events[b].time; });
    for (const size_t i : order)
    {
        const GameContentWriter::ClipEvent& event = events[i];
        ::AnimationEvent& stored = clip->m_Events.emplace_back();
        stored.time = event.time;
        stored.functionName = event.method.c_str();
        stored.data = event.text.c_str();
        stored.intParameter = event.number;
        // The list may be shorter than the events or hold null; such an event keeps the default of
        // a new one and refers to nothing.
        if (i < references.size() && references[i] != nullptr)
            stored.objectReferenceParameter = references[i]->GetInstanceID();
    }
    for (const GameContentWriter::ScaleCurve& given : scaleCurves)
    {
        AnimationCurveVec3 curve;
        for (const GameContentWriter::ScaleKey& key : given.keys)
            curve.AddKey(AnimationCurveVec3::Keyframe(key.time, Vector3f(key.scale.x, key.scale.y, key.scale.z)));
        clip->AddScaleCurve(curve, core::string(given.path.c_str()));
    }
    // The animator plays a clip only with a curve to sample, and the clip's curves decide
    // its length: this one holds a child that no object of the content has at the origin,
    // so it moves nothing, and spans the clip's seconds.
    AnimationCurveVec3 still;
    still.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    // The checks above let no scale key lie beyond the seconds, so this key is never earlier than
    // another. A clip of 0.4 seconds whose only scale key is at 0.1 still lasts 0.4.
    still.AddKey(AnimationCurveVec3::Keyframe(seconds, Vector3f(0.0f, 0.0f, 0.0f)));
    clip->AddPositionCurve(still, core::string(kContentClipTimePath));
    // This has to follow the last added curve, the one that sets the length included.
    clip->EnsureMuscleClip();
    return clip;
}

Texture2D* NewContentTexture(const std::string& name, int32_t width, int32_t height, const std::vector<NuvroEngine::Color32>& pixels, std::string& error)
{
    // The sides are checked before they are multiplied: a negative side would become a huge
    // size_t, and the limit keeps the product to 4096 x 4096 = 16777216, which fits the int passed
    // with the pixels below.
    if (width < 1 || height < 1 || width > kLargestContentTextureSide || height > kLargestContentTextureSide)
    {
        error = "the texture " + name + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; each side must be 1 to " +
                std::to_string(kLargestContentTextureSide);
        return nullptr;
    }
    if (pixels.size() != size_t(width) * size_t(height))
    {
        error = "the texture " + name + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is given " +
                std::to_string(pixels.size());
        return nullptr;
    }
    Texture2D* texture = NewObject<Texture2D>();
    texture->SetName(name.c_str());
    texture->InitializeStorage(width, height, kTexFormatRGBA32, 0u, 1, 1);
    // The pixels are only changed into the engine's colour type; their order stays, so the first
    // one given is the left one of the bottom row.
    std::vector<ColorRGBA32> texels;
    texels.reserve(pixels.size());
    for (const NuvroEngine::Color32& pixel : pixels)
        texels.emplace_back(pixel.r, pixel.g, pixel.b, pixel.a);
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapClamp);
    return texture;
}

Material* NewContentMaterial(const std::string& name, const std::vector<GameContentWriter::MaterialProperty>& properties,
                             const std::vector<Texture2D*>& textures, std::string& error)
{
    using Kind = GameContentWriter::MaterialProperty::Kind;
    // This pass only checks, so the second one can store every property without a way to fail
    // halfway.
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const GameContentWriter::MaterialProperty& property = properties[i];
        if (property.name.empty())
        {
            error = "a property of the material " + name + " has no name";
            return nullptr;
        }
        // Names are compared whatever their kind: _Glow as a float and again as a colour is
        // refused, although the two would be stored in different maps.
        for (size_t j = 0; j < i; ++j)
            if (properties[j].name == property.name)
            {
                error = "the material " + name + " sets " + property.name + " twice";
                return nullptr;
            }
        // Only a texture property needs an entry in textures; for the other kinds the list may be
        // too short or hold null.
        if (property.kind == Kind::Texture && (i >= textures.size() || textures[i] == nullptr))
        {
            error = "the material " + name + " shows no texture made by the content in " + property.name;
            return nullptr;
        }
    }
    Material* material = NewObject<Material>();
    material->SetName(name.c_str());
    // This is a reference to the material's own sheet, so what is stored in it needs no writing
    // back.
    NuvroPropertySheet& saved = material->GetSavedProperties();
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const GameContentWriter::MaterialProperty& property = properties[i];
        const int32_t id = GetPropertyNameID(property.name.c_str());
        switch (property.kind)
        {
            case Kind::Float:
                saved.m_Floats[id] = property.value;
                break;
            case Kind::Colour:
                saved.m_Colors[id] = ColorRGBAf(property.colour.r, property.colour.g, property.colour.b, property.colour.a);
                break;
            case Kind::Texture:
                // The first pass has made sure that textures[i] exists. Only the id is stored, so
                // the texture has to be kept, and destroyed, apart from the material.
                saved.m_TexEnvs[id].m_Texture = textures[i]->GetInstanceID();
                break;
        }
    }
    return material;
}
