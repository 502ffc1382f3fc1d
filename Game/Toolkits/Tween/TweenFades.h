#pragma once
// Fades on the game's tween manager: an audio source's volume, and the alpha of a
// material's named colour, of a toolkit sprite and of a UI graphic. Only the alpha moves;
// the colour's other channels are read anew each step, so a recolouring meanwhile stays.
// Each tween's target is the object faded, so kills by target reach it; an engine object
// destroyed meanwhile ends its fade without calls into it.

#include <memory>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/Graphic.h"

namespace Tweening
{
using ScriptRuntime::Ref;
using FadeTween = std::shared_ptr<Tween::Tweener<float>>;

FadeTween Fade(Ref<NuvroEngine::AudioSource> source, float volume, float duration);
// The named colour property; null names the material's main colour.
FadeTween Fade(Ref<NuvroEngine::Material> material, float alpha, float duration,
               Ref<System::String> property = nullptr);
// The sprite is the caller's: it outlives the fade or kills it first.
FadeTween Fade(Sprite2D::Sprite& sprite, float alpha, float duration);
FadeTween Fade(Ref<NuvroEngine::UI::Graphic> graphic, float alpha, float duration);
}
