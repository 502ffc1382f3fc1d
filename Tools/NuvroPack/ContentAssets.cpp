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

AnimationClip* NewContentAnimationClip(const std::string& name, float seconds, bool loop, const std::vector<GameContentWriter::ClipEvent>& events,
                                       std::string& error, const std::vector<Object*>& references)
{
    if (!std::isfinite(seconds) || !(seconds > 0.0f))
    {
        error = "the clip " + name + " lasts no positive number of seconds";
        return nullptr;
    }
    // A clip animates nothing here: without an event it would be a state of its seconds.
    if (events.empty())
    {
        error = "the clip " + name + " fires no event (a state without a clip lasts its seconds)";
        return nullptr;
    }
    for (const GameContentWriter::ClipEvent& event : events)
    {
        if (event.method.empty())
        {
            error = "an event of the clip " + name + " names no method";
            return nullptr;
        }
        if (!std::isfinite(event.time) || event.time < 0.0f || event.time > seconds)
        {
            error = "the event " + event.method + " of the clip " + name + " lies outside its " + std::to_string(seconds) + " seconds";
            return nullptr;
        }
    }
    AnimationClip* clip = NewObject<AnimationClip>();
    clip->SetName(name.c_str());
    clip->m_Settings.startTime = 0.0f;
    clip->m_Settings.stopTime = seconds;
    clip->m_Settings.loopTime = loop;
    // The clip keeps its events in the order of their times.
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&events](size_t a, size_t b) { return events[a].time < events[b].time; });
    for (const size_t i : order)
    {
        const GameContentWriter::ClipEvent& event = events[i];
        ::AnimationEvent& stored = clip->m_Events.emplace_back();
        stored.time = event.time;
        stored.functionName = event.method.c_str();
        stored.data = event.text.c_str();
        stored.intParameter = event.number;
        if (i < references.size() && references[i] != nullptr)
            stored.objectReferenceParameter = references[i]->GetInstanceID();
    }
    // The animator plays a clip only with a curve to sample: this one holds a child that
    // no object of the content has at the origin, so it moves nothing, and spans the
    // clip's seconds.
    AnimationCurveVec3 still;
    still.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    still.AddKey(AnimationCurveVec3::Keyframe(seconds, Vector3f(0.0f, 0.0f, 0.0f)));
    clip->AddPositionCurve(still, core::string(kContentClipTimePath));
    clip->EnsureMuscleClip();
    return clip;
}

Texture2D* NewContentTexture(const std::string& name, int32_t width, int32_t height, const std::vector<NuvroEngine::Color32>& pixels, std::string& error)
{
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
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const GameContentWriter::MaterialProperty& property = properties[i];
        if (property.name.empty())
        {
            error = "a property of the material " + name + " has no name";
            return nullptr;
        }
        for (size_t j = 0; j < i; ++j)
            if (properties[j].name == property.name)
            {
                error = "the material " + name + " sets " + property.name + " twice";
                return nullptr;
            }
        if (property.kind == Kind::Texture && (i >= textures.size() || textures[i] == nullptr))
        {
            error = "the material " + name + " shows no texture made by the content in " + property.name;
            return nullptr;
        }
    }
    Material* material = NewObject<Material>();
    material->SetName(name.c_str());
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
                saved.m_TexEnvs[id].m_Texture = textures[i]->GetInstanceID();
                break;
        }
    }
    return material;
}
