/*
 * Adds a visibility pass to LocalizedText: the base class still captures, applies and listens, and
 * afterwards the text or its picture is shown. The language and the key decide which, and the
 * derived class's UpdateVisibility does the switching. It runs at the end of every enable and on
 * each language notification.
 */
#include "Game/Core/Localization/LocalizedTextPictures.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Core
{
using FrontEnd::ITitleTransitionManager;
using FrontEnd::LanguageChangedHandler;

void LocalizedTextPictureBase::Awake()
{
    LocalizedText::Awake();
    // Has to follow the base call, which sets Text from this object. The text belongs on another
    // object, because hiding it deactivates its game object and would disable this behaviour along
    // with it.
    Text = OwnText;
}

void LocalizedTextPictureBase::OnEnable()
{
    LocalizedText::OnEnable();
    // A second subscription next to the base's; the method is virtual, so the derived class's
    // version runs.
    if (ITitleTransitionManager* manager = ITitleTransitionManager::Instance())
        manager->AddLanguageChanged(LanguageChangedHandler(this, &LocalizedTextPictureBase::UpdateVisibility));
    UpdateVisibility();
}

void LocalizedTextPictureBase::OnDisable()
{
    LocalizedText::OnDisable();
    if (ITitleTransitionManager* manager = ITitleTransitionManager::Instance())
        manager->RemoveLanguageChanged(LanguageChangedHandler(this, &LocalizedTextPictureBase::UpdateVisibility));
}

bool LocalizedTextPictureBase::ShowsPicture() const
{
    return ShowsPictureFor(LocalizationService::Language());
}

bool LocalizedTextPictureBase::ShowsPictureFor(GameLanguage language) const
{
    // EN_US is a value of its own and shows the text.
    return language == GameLanguage::EN || (language == GameLanguage::JA && KeyText() == kJapanesePictureKey);
}

void LocalizedTextWithPicture::UpdateVisibility()
{
    const bool picture = ShowsPicture();
    AlternateObject->SetActive(picture);
    Text->gameObject()->SetActive(!picture);
    CompanionObject->SetActive(!picture);
}

void LocalizedTextWithRenderedPicture::UpdateVisibility()
{
    const bool picture = ShowsPicture();
    // Only the renderer is switched, so the picture's object stays active.
    AlternateObject->GetComponent<NuvroEngine::Renderer>()->set_enabled(picture);
    Text->gameObject()->SetActive(!picture);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedTextPictureBase, Game::Core::LocalizedText, "Game.Core.dll", "Game.Core", "LocalizedTextPictureBase")
{
    c.Field("AlternateObject", &Game::Core::LocalizedTextPictureBase::AlternateObject);
    c.Field("OwnText", &Game::Core::LocalizedTextPictureBase::OwnText);
    c.Method("Awake", &Game::Core::LocalizedTextPictureBase::Awake);
    c.Method("OnEnable", &Game::Core::LocalizedTextPictureBase::OnEnable);
    c.Method("OnDisable", &Game::Core::LocalizedTextPictureBase::OnDisable);
}

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedTextWithPicture, Game::Core::LocalizedTextPictureBase, "Game.Core.dll", "Game.Core", "LocalizedTextWithPicture")
{
    c.Field("CompanionObject", &Game::Core::LocalizedTextWithPicture::CompanionObject);
}

NUVRO_SCRIPT_CLASS(Game::Core::LocalizedTextWithRenderedPicture, Game::Core::LocalizedTextPictureBase, "Game.Core.dll", "Game.Core", "LocalizedTextWithRenderedPicture") {}
