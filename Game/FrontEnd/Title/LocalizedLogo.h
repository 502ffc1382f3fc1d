#pragma once
// The game's logo as the current language shows it: Portuguese and Spanish have artwork
// of their own, every other language the default. It follows each language the player
// picks on the title for as long as it exists.

#include "Game/FrontEnd/Title/TitleMessages.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class LocalizedLogo : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPortugueseLogo = "Logo_PT";
    static constexpr const char* kSpanishLogo = "Logo_ES";
    static constexpr const char* kDefaultLogo = "Logo";

    void Awake();
    void OnDestroy();
    void OnLanguageSelected(ScriptRuntime::Ref<LanguageSelectedMessage> message);
    // Shows the current language's logo; a collection without that sprite keeps the
    // logo shown.
    void Refresh();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> logoSprite;
};
} // namespace Game::FrontEnd
