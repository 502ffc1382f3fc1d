/*
 * Shows and hides a notice by switching its own game object, with the text set separately, and
 * registers the class for script code.
 */
#include "Game/Figures/Shop/ShopNotice.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
void ShopNotice::SetText(ScriptRuntime::Ref<System::String> value)
{
    // Without a label assigned, the text is dropped and the notice can still open.
    if (text != nullptr)
        text->set_text(std::move(value));
}

void ShopNotice::Open()
{
    gameObject()->SetActive(true);
}

void ShopNotice::Close()
{
    // Only switched off, not destroyed, so the same notice can be opened again.
    gameObject()->SetActive(false);
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopNotice, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "ShopNotice")
{
    using Game::Figures::Shop::ShopNotice;
    c.Field("text", &ShopNotice::text);
    c.Method("SetText", &ShopNotice::SetText);
    c.Method("Open", &ShopNotice::Open);
    c.Method("Close", &ShopNotice::Close);
}
