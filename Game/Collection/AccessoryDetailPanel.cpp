/*
 * Shows one accessory at a time: Show stores it, writes its texts, swaps the model and ties the
 * equip button to the player data. An arrow click picks a neighbour in the list and goes back
 * through Show, so stepping takes the same path as a first showing. Equipping runs as a coroutine
 * that either changes the player data or puts up a warning and waits until it is gone. OnEnable
 * and OnDisable pair the click handlers and save and restore the view rig's vectors, which
 * SpawnModel overwrites in between.
 */
#include "Game/Collection/AccessoryDetailPanel.h"

#include <algorithm>
#include <string>

#include "Game/Collection/AccessoryLookup.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::Collection
{
using Game::Core::AccessoryItem;
using PlayerDataRef = ScriptRuntime::Ref<Game::Figures::PlayerData>;
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::Vector3 Sum(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b)
{
    return NuvroEngine::Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Ref<System::String> InterfaceText(const char* key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key));
}
} // namespace

void AccessoryDetailPanel::ctor()
{
    m_Lookup = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
}

void AccessoryDetailPanel::Show(Ref<AccessoryItem> accessory, Ref<AccessoryList> list, PlayerDataRef playerData)
{
    // Stored first, because the texts, the equip button and the model are all read from m_Current.
    m_Current = accessory;
    if (accessory != nullptr)
    {
        UpdateTexts();
        // The old model has to go first: SpawnModel does nothing while m_Model is set, and the
        // previous accessory would stay on show.
        ReleaseModel();
        SpawnModel();
        Game::Core::PlayOneShotEffect(kShowSound);
    }
    m_Accessories = list;
    // With the same player data the subscription already stands; adding it again would run
    // UpdateEquipButton twice for one change.
    if (playerData.Get() == m_PlayerData.Get())
        return;
    // The handler is built anew from the same object and method as the one added, which is what
    // identifies it for removal.
    if (m_PlayerData != nullptr)
        m_PlayerData->remove_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &AccessoryDetailPanel::UpdateEquipButton));
    m_PlayerData = playerData;
    if (playerData != nullptr)
    {
        playerData->add_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &AccessoryDetailPanel::UpdateEquipButton));
        // UpdateTexts above drew the button from the previous player data, so it is drawn again
        // from the new one.
        UpdateEquipButton();
    }
}

void AccessoryDetailPanel::UpdateTexts()
{
    m_NameText->set_text(AccessoryName(m_Current));
    m_DescriptionText->set_text(AccessoryDescription(m_Current));
    UpdateEquipButton();
}

// Also runs as the handler of the player data's change event, which is how the button follows
// equipping; ToggleEquip does not redraw it itself.
void AccessoryDetailPanel::UpdateEquipButton()
{
    // Without player data the accessory counts as equipped, so the button shows the unequip label.
    // The null test comes first and guards the call after it.
    const bool equipped = m_PlayerData == nullptr || m_PlayerData->IsItemEquipped(m_Current->Id);
    // The two scales differ only in the sign of y, 0.9 against -0.9, so the same arrow sprite is
    // flipped upside down for an equipped accessory.
    const NuvroEngine::Vector3 scale = equipped ? kEquippedArrowScale : kUnequippedArrowScale;
    m_EquipArrow->Sprite().SetScale(Sprite2D::Vector3{scale.x, scale.y, scale.z});
    m_EquipLabel->set_text(InterfaceText(equipped ? kUnequipKey : kEquipKey));
}

void AccessoryDetailPanel::SpawnModel()
{
    if (m_Model != nullptr)
        return;
    m_Model = Game::Core::ObjectPool::Spawn(m_Current->ModelPath, NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    // A failed spawn leaves the root and the view rig as they were.
    if (m_Model == nullptr)
        return;
    // Clears any turn left on the root, so each model starts from the same view.
    m_ModelRoot->set_localRotation(NuvroEngine::Quaternion::identity());
    const Ref<NuvroEngine::Transform> model = m_Model->transform();
    model->SetParent(m_ModelRoot);
    const float width = static_cast<float>(NuvroEngine::Screen::width());
    const float height = static_cast<float>(NuvroEngine::Screen::height());
    // Longer side over shorter, so the orientation of the screen does not matter. 2048 by 1536
    // gives 1.33, below 1.45, and takes the square offset; 1920 by 1080 gives 1.78 and takes the
    // normal one.
    const float ratio = std::max(width, height) / std::min(width, height);
    // Local position and angles are set after SetParent, so that they count from the model root.
    model->set_localPosition(Sum(kModelBase, ratio < kSquareRatio ? m_Current->ModelOffsetSquare : m_Current->ModelOffset));
    model->set_localEulerAngles(kModelEuler);
    m_ViewRig->m_VectorA = m_Current->RigVectorA;
    m_ViewRig->m_VectorB = m_Current->RigVectorB;
    StartCoroutine(PoseModel());
}

ScriptRuntime::IEnumerator AccessoryDetailPanel::PoseModel()
{
    if (m_Model != nullptr)
        if (const Ref<NuvroEngine::Animator> animator = m_Model->GetComponentInChildren<NuvroEngine::Animator>(); animator != nullptr)
        {
            // Starts the pose state on layer 0 at the accessory's pose time; the zero speed then
            // holds the model in that pose. A model without an animator is left as spawned.
            animator->Play(m_Current->PoseState, 0, m_Current->PoseTime);
            animator->set_speed(0.0f);
        }
    co_yield nullptr;
}

void AccessoryDetailPanel::ReleaseModel()
{
    if (m_Model == nullptr)
        return;
    Game::Core::ObjectPool::Release(m_Model);
    // Cleared so that a second release does nothing and SpawnModel may spawn again.
    m_Model = nullptr;
}

void AccessoryDetailPanel::OnArrowClicked(Sprite2D::UIItem& item)
{
    // Nothing to step through without a list.
    if (m_Accessories == nullptr || m_Accessories->Count() == 0)
        return;
    const int32_t count = m_Accessories->Count();
    // An accessory that is not in the list gives -1; the sums below then lead to the last entry
    // for previous and the first for next. With 5 entries, previous from 0 gives 4 and next from 4
    // gives 0.
    const int32_t at = m_Accessories->IndexOf(m_Current);
    int32_t next;
    if (&item == &m_PreviousButton->Item())
        next = at - 1 < 0 ? count - 1 : at - 1;
    else
        next = at + 1 >= count ? 0 : at + 1;
    Show((*m_Accessories)[next], m_Accessories, m_PlayerData);
    if (const Ref<Game::Collection::LoadoutHubScreen> hub = Game::Collection::LoadoutHubScreen::get_Instance(); hub != nullptr)
        hub->ShowPanel(System::String::New(kHubPanelName), true);
}

ScriptRuntime::IEnumerator AccessoryDetailPanel::ToggleEquip()
{
    const bool equipped = m_PlayerData->IsItemEquipped(m_Current->Id);
    // Only equipping is limited; an equipped accessory can be taken off even when the row is full.
    // With a limit of 6, six equipped items give 6 > 5 and bring up the warning, while five still
    // leave room.
    if (!equipped && m_PlayerData->get_EquippedItemIds()->Count() > Game::Figures::PlayerData::kEquippedLimit - 1)
    {
        const Ref<Game::FrontEnd::PopupWidget> popup =
            Game::Core::ObjectPool::Spawn<Game::FrontEnd::PopupWidget>(System::String::New(kWarningPopupPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, false);
        if (popup == nullptr)
            co_return;
        const Ref<NuvroEngine::GameObject> object = popup->gameObject();
        Game::Core::GameUtils::SetLayerRecursively(object, NuvroEngine::LayerMask::NameToLayer(System::String::New(kInterfaceLayer)));
        if (const Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance(); gameCamera != nullptr && gameCamera->Camera() != nullptr)
            object->transform()->SetParent(gameCamera->Camera()->transform());
        // Set after the parent, so the position is relative to the camera when there is one.
        object->transform()->set_localPosition(kPopupPosition);
        if (popup->messageText != nullptr)
            popup->messageText->set_text(InterfaceText(kTooManyKey));
        // Layer, parent, position and text are in place before the pop-up is activated.
        object->SetActive(true);
        // The coroutine holds on to the object while it waits, and returns it to the pool only
        // once the pop-up has gone inactive.
        co_yield ScriptRuntime::New<Game::Core::WaitWhileActive>(object);
        Game::Core::ObjectPool::Release(object);
        co_return;
    }
    if (equipped)
    {
        m_PlayerData->UnequipItem(m_Current->Id);
        Game::Core::PlayOneShotEffect(kUnequipSound);
    }
    else
    {
        m_PlayerData->EquipItem(m_Current->Id);
        Game::Core::PlayOneShotEffect(kEquipSound);
    }
}

void AccessoryDetailPanel::OnEnable()
{
    // The returned ids are kept because OnDisable needs them to remove exactly these handlers.
    m_PreviousClick = m_PreviousButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnArrowClicked(item); });
    m_NextClick = m_NextButton->Item().OnClickWithItem.Add([this](Sprite2D::UIItem& item) { OnArrowClicked(item); });
    m_EquipClick = m_EquipButton->Item().OnClick.Add([this] { StartCoroutine(ToggleEquip()); });
    m_ViewRig->set_enabled(true);
    // Saved before an accessory shown from now on writes its own vectors to the rig. Enabling
    // spawns no model; that takes a call to Show.
    m_RigVectorA = m_ViewRig->m_VectorA;
    m_RigVectorB = m_ViewRig->m_VectorB;
}

void AccessoryDetailPanel::OnDisable()
{
    m_PreviousButton->Item().OnClickWithItem.Remove(m_PreviousClick);
    m_NextButton->Item().OnClickWithItem.Remove(m_NextClick);
    m_EquipButton->Item().OnClick.Remove(m_EquipClick);
    ReleaseModel();
    m_ViewRig->m_VectorA = m_RigVectorA;
    m_ViewRig->m_VectorB = m_RigVectorB;
}
} // namespace Game::Collection

// The strings are the names the script side uses, and they differ from the C++ members: VectorA
// stands for m_VectorA.
NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryViewRig, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryViewRig")
{
    using Game::Collection::AccessoryViewRig;
    c.Field("VectorA", &AccessoryViewRig::m_VectorA);
    c.Field("VectorB", &AccessoryViewRig::m_VectorB);
}

// The three click ids are not registered; they mean something only between one OnEnable and the
// next OnDisable.
NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryDetailPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryDetailPanel")
{
    using Game::Collection::AccessoryDetailPanel;
    c.Field("NameText", &AccessoryDetailPanel::m_NameText);
    c.Field("DescriptionText", &AccessoryDetailPanel::m_DescriptionText);
    c.Field("m_Unused", &AccessoryDetailPanel::m_Unused);
    c.Field("PreviousButton", &AccessoryDetailPanel::m_PreviousButton);
    c.Field("NextButton", &AccessoryDetailPanel::m_NextButton);
    c.Field("EquipButton", &AccessoryDetailPanel::m_EquipButton);
    c.Field("EquipArrow", &AccessoryDetailPanel::m_EquipArrow);
    c.Field("EquipLabel", &AccessoryDetailPanel::m_EquipLabel);
    c.Field("ModelRoot", &AccessoryDetailPanel::m_ModelRoot);
    c.Field("ViewRig", &AccessoryDetailPanel::m_ViewRig);
    c.Field("Model", &AccessoryDetailPanel::m_Model);
    c.Field("RigVectorA", &AccessoryDetailPanel::m_RigVectorA);
    c.Field("RigVectorB", &AccessoryDetailPanel::m_RigVectorB);
    c.Field("Lookup", &AccessoryDetailPanel::m_Lookup);
    c.Field("Current", &AccessoryDetailPanel::m_Current);
    c.Field("PlayerData", &AccessoryDetailPanel::m_PlayerData);
    c.Field("Accessories", &AccessoryDetailPanel::m_Accessories);
    c.Method("ctor", &AccessoryDetailPanel::ctor);
    c.Method("Show", &AccessoryDetailPanel::Show);
    c.Method("get_Current", &AccessoryDetailPanel::Current);
    // Both setters go through Show, so setting either property while an accessory is current also
    // respawns the model and plays the show sound.
    c.Method("set_Current", &AccessoryDetailPanel::SetCurrent);
    c.Method("get_PlayerData", &AccessoryDetailPanel::PlayerData);
    c.Method("set_PlayerData", &AccessoryDetailPanel::SetPlayerData);
    c.Method("OnEnable", &AccessoryDetailPanel::OnEnable);
    c.Method("OnDisable", &AccessoryDetailPanel::OnDisable);
    c.Method("ReleaseModel", &AccessoryDetailPanel::ReleaseModel);
    c.Method("UpdateEquipButton", &AccessoryDetailPanel::UpdateEquipButton);
}
