#pragma once
// The small steps the social pop-ups share: a button's click and an animation relay's
// events listened to and let go, a state played, texts set from the localized table or
// from other players (shown as written, never read as tags).

#include <functional>
#include <utility>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace Game::FrontEnd::SocialWidgets
{
using ButtonRef = ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>;
using RelayRef = ScriptRuntime::Ref<Game::Core::AnimatorHelper>;
using TextRef = ScriptRuntime::Ref<RichText::RichTextBase>;

// Adds the click handler once (its number kept in `handler`), or removes it.
inline void Listen(bool subscribe, const ButtonRef& button, int& handler, std::function<void()> action)
{
    if (button == nullptr)
        return;
    if (subscribe && handler == 0)
        handler = button->Item().OnClick.Add(std::move(action));
    else if (!subscribe && handler != 0)
    {
        button->Item().OnClick.Remove(handler);
        handler = 0;
    }
}

inline void Relay(bool subscribe, const RelayRef& relay, const Game::Core::AnimatorHelper::SoundEventHandler& handler)
{
    if (relay == nullptr)
        return;
    if (subscribe)
        relay->add_SoundEvent(handler);
    else
        relay->remove_SoundEvent(handler);
}

inline void PlayState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state));
}

// Whether the animation event's text is the marker.
inline bool IsMarker(const ScriptRuntime::Ref<NuvroEngine::AnimationEvent>& animationEvent, const char* marker)
{
    return animationEvent != nullptr && System::String::Utf8Of(animationEvent->stringParameter().Get()) == marker;
}

inline void SetText(const TextRef& label, ScriptRuntime::Ref<System::String> text)
{
    if (label != nullptr)
        label->set_text(std::move(text));
}

inline void SetLocalText(const TextRef& label, const char* key)
{
    SetText(label, System::String::New(Game::Core::LocalizationService::GetText(key)));
}

inline void SetOutsideText(const TextRef& label, const ScriptRuntime::Ref<System::String>& text)
{
    SetText(label, RichText::RichTextPlainText::Wrap(text));
}
} // namespace Game::FrontEnd::SocialWidgets
