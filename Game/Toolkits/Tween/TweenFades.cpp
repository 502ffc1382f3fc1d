/*
 * Builds each fade as a tween on the host's manager from a pair of lambdas that read and write the
 * faded object. Fades of engine objects then go through BindFade, which ties them to the object's
 * life; the sprite's fade gets only a target. A null engine object gives a null tween, so callers
 * check before chaining settings.
 */
#include "Game/Toolkits/Tween/TweenFades.h"

#include "Game/Toolkits/Tween/TweenHost.h"

namespace Tweening
{
namespace
{
Tween::Color ToTweenColor(const NuvroEngine::Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

NuvroEngine::Color FromTweenColor(const Tween::Color& c)
{
    return NuvroEngine::Color{c.r, c.g, c.b, c.a};
}

// Keys the fade by its object and ends it once the engine destroyed the object.
template <typename T>
FadeTween BindFade(FadeTween tween, const Ref<T>& object)
{
    // The lambda's copy of the reference keeps the script object in memory as long as the tween
    // holds the check. Comparing it with null turns true once the engine object is gone, even
    // though the reference still points at the script object.
    if (tween)
        tween->SetTarget(object.Get()).SetTargetAlive([object] { return object != nullptr; });
    return tween;
}
}

FadeTween Fade(Ref<NuvroEngine::AudioSource> source, float volume, float duration)
{
    if (source == nullptr)
        return nullptr;
    // The lambdas can use a plain pointer because BindFade's check holds the reference.
    NuvroEngine::AudioSource* raw = source.Get();
    return BindFade(TweenHost::Manager().To<float>([raw] { return raw->volume(); },
                                                   [raw](float value) { raw->set_volume(value); }, volume, duration),
                    source);
}

FadeTween Fade(Ref<NuvroEngine::Material> material, float alpha, float duration, Ref<System::String> property)
{
    if (material == nullptr)
        return nullptr;
    NuvroEngine::Material* raw = material.Get();
    if (property == nullptr)
        property = System::String::New(NuvroEngine::Material::kMainColorProperty);
    // The property name is captured by both lambdas, so it stays available for every step of the
    // fade.
    return BindFade(TweenHost::Manager().Alpha([raw, property] { return ToTweenColor(raw->GetColor(property)); },
                                               [raw, property](Tween::Color c) { raw->SetColor(property, FromTweenColor(c)); },
                                               alpha, duration),
                    material);
}

FadeTween Fade(Sprite2D::Sprite& sprite, float alpha, float duration)
{
    Sprite2D::Sprite* raw = &sprite;
    FadeTween tween = TweenHost::Manager().To<float>([raw] { return raw->Alpha(); },
                                                     [raw](float value) { raw->SetAlpha(value); }, alpha, duration);
    // No alive check here: a plain sprite can't tell that it is gone, so its owner has to kill the
    // fade by this target.
    if (tween)
        tween->SetTarget(raw);
    return tween;
}

FadeTween Fade(Ref<NuvroEngine::UI::Graphic> graphic, float alpha, float duration)
{
    if (graphic == nullptr)
        return nullptr;
    NuvroEngine::UI::Graphic* raw = graphic.Get();
    return BindFade(TweenHost::Manager().Alpha([raw] { return ToTweenColor(raw->color()); },
                                               [raw](Tween::Color c) { raw->set_color(FromTweenColor(c)); }, alpha,
                                               duration),
                    graphic);
}
}
