/*
 * Ties the logo's sprite to the language-selected message: Awake subscribes and draws once, each
 * message redraws, and OnDestroy unsubscribes. The language comes from LocalizationService and not
 * from the message, so a sender must set it there before sending. The registration at the end
 * binds the field and methods to the script runtime by name.
 */
#include "Game/FrontEnd/Title/LocalizedLogo.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/GameAction.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
void LocalizedLogo::Awake()
{
    // Despite its name, this call adds the handler that OnDestroy removes.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet<LanguageSelectedMessage>(
        Game::Core::GameAction<LanguageSelectedMessage>(ScriptRuntime::Ref<LocalizedLogo>(this), &LocalizedLogo::OnLanguageSelected));
    // Draws at once, since a message comes only with a later pick.
    Refresh();
}

void LocalizedLogo::OnDestroy()
{
    // No copy of the first action is kept, so an equal one is built from the same object and
    // method.
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove<LanguageSelectedMessage>(
        Game::Core::GameAction<LanguageSelectedMessage>(ScriptRuntime::Ref<LocalizedLogo>(this), &LocalizedLogo::OnLanguageSelected));
}

void LocalizedLogo::OnLanguageSelected(ScriptRuntime::Ref<LanguageSelectedMessage> message)
{
    (void)message;
    Refresh();
}

void LocalizedLogo::Refresh()
{
    if (logoSprite == nullptr)
        return;
    const Game::Core::GameLanguage language = Game::Core::LocalizationService::Language();
    // PT gives "Logo_PT", ES gives "Logo_ES", and FR falls through to "Logo".
    const char* name = language == Game::Core::GameLanguage::PT ? kPortugueseLogo : language == Game::Core::GameLanguage::ES ? kSpanishLogo : kDefaultLogo;
    logoSprite->Sprite().SetSprite(name);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LocalizedLogo, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "LocalizedLogo")
{
    using Game::FrontEnd::LocalizedLogo;
    c.Field("logoSprite", &LocalizedLogo::logoSprite);
    c.Method("Awake", &LocalizedLogo::Awake);
    c.Method("OnDestroy", &LocalizedLogo::OnDestroy);
    c.Method("OnLanguageSelected", &LocalizedLogo::OnLanguageSelected);
    c.Method("Refresh", &LocalizedLogo::Refresh);
}
