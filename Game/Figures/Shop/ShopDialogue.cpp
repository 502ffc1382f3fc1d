// The shop's conversations: one asked for by name (from the dialogue or the conversation
// folder of the resources) plays in a pooled dialogue pop-up over the shop until the
// dialogue player switches the pop-up off.

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator BlindBoxShelves::PlayDialogueNamed(Ref<System::String> name)
{
    Ref<NuvroEngine::Object> conversation = NuvroEngine::Resources::Load(System::String::New(kDialogueFolder + System::String::Utf8Of(name)));
    co_yield PlayDialogue(conversation, false);
}

ScriptRuntime::IEnumerator BlindBoxShelves::PlayConversationNamed(Ref<System::String> name)
{
    Ref<NuvroEngine::Object> conversation = NuvroEngine::Resources::Load(System::String::New(kConversationFolder + System::String::Utf8Of(name)));
    if (conversation == nullptr)
        co_return;
    co_yield PlayDialogue(conversation, false);
}

ScriptRuntime::IEnumerator BlindBoxShelves::PlayDialogue(Ref<NuvroEngine::Object> conversation, bool flag)
{
    PlayShopSound(kPopupOpenSound);
    Ref<NuvroEngine::GameObject> popup = Game::Core::ObjectPool::Spawn(System::String::New(kDialoguePopupPath), NuvroEngine::Vector3{}, false);
    if (popup != nullptr)
    {
        popup->transform()->SetParent(popupParent, false);
        popup->transform()->set_localPosition(kDialoguePosition);
        popup->SetActive(true);
        Ref<ShopScreen> screen = ShopScreen::get_Instance();
        ShopServices::Current().StartDialogue(popup, screen != nullptr ? Ref<NuvroEngine::Component>(screen.Get()) : nullptr, conversation, flag);
        while (popup != nullptr && popup->activeSelf())
            co_yield nullptr;
    }
    PlayShopSound(kPopupCloseSound);
}
} // namespace Game::Figures::Shop
