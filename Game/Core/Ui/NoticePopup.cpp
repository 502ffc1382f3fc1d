/*
 * Runs a single message box through one static reference: Show refuses while it is set, otherwise
 * spawns a notice, stores it and lets Setup fill the labels and start two tweens. Close ends the
 * tweens, releases the object to the pool and clears the reference. The button's click handler
 * lives only between OnEnable and OnDisable, so a reused notice does not collect handlers.
 */
#include "Game/Core/Ui/NoticePopup.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
Ref<NoticePopup> s_OpenNotice;

// Searches on behind each replacement, so inserted text is not scanned again. The marker must not
// be empty, since an empty one is found everywhere and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& marker, const std::string& replacement)
{
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + replacement.size()))
        text.replace(at, marker.size(), replacement);
    return text;
}

void SetLabel(const Ref<RichText::RichTextBase>& label, const std::string& text)
{
    label->set_text(System::String::New(text));
}
} // namespace

std::shared_ptr<Tween::Tween> NoticePopup::Show(const std::string& title, const std::string& body, const std::string& button,
                                                const std::string& prefabPath)
{
    if (s_OpenNotice != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kAlreadyOpenText));
        // Callers must expect null here before they chain anything onto the tween.
        return nullptr;
    }
    const std::string path = prefabPath.empty() ? std::string(kDefaultPrefabPath) : prefabPath;
    Ref<NoticePopup> notice = ObjectPool::Spawn<NoticePopup>(System::String::New(path), kSpawnPosition, true);
    s_OpenNotice = notice;
    return notice->Setup(title, body, button);
}

Ref<NoticePopup> NoticePopup::Instance()
{
    return s_OpenNotice;
}

void NoticePopup::ResetStatics()
{
    // Only the reference is dropped; the notice is neither closed nor released to the pool.
    s_OpenNotice = nullptr;
}

std::shared_ptr<Tween::Tween> NoticePopup::Setup(const std::string& title, const std::string& body, const std::string& button)
{
    SetLabel(titleText, title);
    // Only the body has its markers replaced: One\nTwo, written with a backslash and an n, shrinks
    // from 8 characters to 7 with a real line break.
    SetLabel(bodyText, ReplaceAll(body, kBodyLineMarker, kBodyLineBreak));
    SetLabel(buttonText, button);

    Sprite2D::Sprite& backdropSprite = backdrop->Sprite();
    Tweening::Fade(backdropSprite, backdropSprite.Alpha(), kAppearSeconds)->From(0.0f).SetUnscaled(true);
    // Read before From moves the panel to 0.1, or the tween would run from 0.1 to 0.1. The current
    // scale is the goal, as the current alpha is for the fade, so both must be at their resting
    // values when Setup runs.
    const NuvroEngine::Vector3 scale = panel->localScale();
    std::shared_ptr<Tween::Tweener<Tween::Vector3>> scaleTween = Tweening::Scale(panel, scale, kAppearSeconds);
    scaleTween->From(Tween::Vector3{kStartScale, kStartScale, kStartScale});
    scaleTween->SetEase(Tween::Ease::kOutBack).SetUnscaled(true);
    return scaleTween;
}

void NoticePopup::Close()
{
    // Tweens are found by their target, so these must be the same sprite and transform that Setup
    // animated. Completing them matters for reuse: a panel left at scale 0.5 would grow only to
    // 0.5 the next time.
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    if (backdrop != nullptr)
        tweens.Kill(&backdrop->Sprite(), true);
    if (panel != nullptr)
        tweens.Kill(panel.Get(), true);
    ObjectPool::Release(gameObject());
    s_OpenNotice = nullptr;
}

void NoticePopup::ResetVisuals()
{
    backdrop->Sprite().SetColor(Sprite2D::Color{0.0f, 0.0f, 0.0f, kBackdropAlpha});
    panel->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

void NoticePopup::OnEnable()
{
    // Zero means that no handler is attached; the check keeps a repeated enable from adding a
    // second one.
    if (closeButton != nullptr && m_ClickHandler == 0)
        m_ClickHandler = closeButton->Item().OnClick.Add([this] { Close(); });
}

void NoticePopup::OnDisable()
{
    if (closeButton != nullptr && m_ClickHandler != 0)
        closeButton->Item().OnClick.Remove(m_ClickHandler);
    // Back to zero, so that the next enable attaches the handler again.
    m_ClickHandler = 0;
}
} // namespace Game::Core

// ResetVisuals is registered under the name "Reset", so script-side lookups must use that name.
NUVRO_SCRIPT_CLASS(Game::Core::NoticePopup, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "NoticePopup")
{
    using Game::Core::NoticePopup;
    c.Field("backdrop", &NoticePopup::backdrop);
    c.Field("panel", &NoticePopup::panel);
    c.Field("titleText", &NoticePopup::titleText);
    c.Field("bodyText", &NoticePopup::bodyText);
    c.Field("buttonText", &NoticePopup::buttonText);
    c.Field("closeButton", &NoticePopup::closeButton);
    c.Method("OnEnable", &NoticePopup::OnEnable);
    c.Method("OnDisable", &NoticePopup::OnDisable);
    c.Method("Reset", &NoticePopup::ResetVisuals);
}
