#pragma once
// The loadout hub's page of one accessory: its posed model, name and description, and the
// equip button whose arrow and label follow the equipped state; the arrows step through the
// hub's list of accessories, wrapping at both ends. Equipping a seventh accessory shows the
// warning pop-up instead. While disabled the page holds no model and the view rig has the
// vectors it had when the page was enabled.

#include <cstdint>
#include <map>

#include "Game/Figures/PlayerData.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
// The rig of the accessory page's 3D view; the page saves, writes and restores its vectors.
class AccessoryViewRig : public NuvroEngine::NovaBehaviour
{
public:
    NuvroEngine::Vector3 m_VectorA;
    NuvroEngine::Vector3 m_VectorB;
};

class AccessoryDetailPanel : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using AccessoryList = System::Collections::Generic::List<Ref<Game::Core::AccessoryItem>>;

    static constexpr const char* kShowSound = "UI_AccessoryShow";
    static constexpr const char* kEquipSound = "UI_AccessoryEquip";
    static constexpr const char* kUnequipSound = "UI_AccessoryUnequip";
    static constexpr const char* kEquipKey = "Accessory_Equip";
    static constexpr const char* kUnequipKey = "Accessory_Unequip";
    static constexpr const char* kTooManyKey = "Accessory_TooMany";
    static constexpr const char* kWarningPopupPath = "UI/Popups/AccessoryWarning";
    // The layer the accessory grid gives its dragged cards.
    static constexpr const char* kInterfaceLayer = "HubInterface";
    static constexpr const char* kHubPanelName = "AccessoryDetail";
    static constexpr float kSquareRatio = 1.45f;
    static constexpr NuvroEngine::Vector3 kModelBase{0.0f, -0.86f, 0.0f};
    static constexpr NuvroEngine::Vector3 kModelEuler{0.0f, 180.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kPopupPosition{0.0f, 0.0f, -200.0f};
    static constexpr NuvroEngine::Vector3 kEquippedArrowScale{0.9f, -0.9f, 1.0f};
    static constexpr NuvroEngine::Vector3 kUnequippedArrowScale{0.9f, 0.9f, 1.0f};

    void ctor();
    void Show(Ref<Game::Core::AccessoryItem> accessory, Ref<AccessoryList> list, Ref<Game::Figures::PlayerData> playerData);
    const Ref<Game::Core::AccessoryItem>& Current() const { return m_Current; }
    void SetCurrent(Ref<Game::Core::AccessoryItem> value) { Show(std::move(value), m_Accessories, m_PlayerData); }
    const Ref<Game::Figures::PlayerData>& PlayerData() const { return m_PlayerData; }
    void SetPlayerData(Ref<Game::Figures::PlayerData> value) { Show(m_Current, m_Accessories, std::move(value)); }

    void OnEnable();
    void OnDisable();
    void ReleaseModel();
    void UpdateEquipButton();
    void OnArrowClicked(Sprite2D::UIItem& item);
    ScriptRuntime::IEnumerator ToggleEquip();

    Ref<RichText::RichTextBase> m_NameText;
    Ref<RichText::RichTextBase> m_DescriptionText;
    Ref<NuvroEngine::GameObject> m_Unused;
    Ref<Sprite2DToolkit::UIItemComponent> m_PreviousButton;
    Ref<Sprite2DToolkit::UIItemComponent> m_NextButton;
    Ref<Sprite2DToolkit::UIItemComponent> m_EquipButton;
    Ref<Sprite2DToolkit::SpriteComponent> m_EquipArrow;
    Ref<RichText::RichTextBase> m_EquipLabel;
    Ref<NuvroEngine::Transform> m_ModelRoot;
    Ref<AccessoryViewRig> m_ViewRig;
    Ref<NuvroEngine::GameObject> m_Model;
    NuvroEngine::Vector3 m_RigVectorA;
    NuvroEngine::Vector3 m_RigVectorB;
    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> m_Lookup;
    Ref<Game::Core::AccessoryItem> m_Current;
    Ref<Game::Figures::PlayerData> m_PlayerData;
    Ref<AccessoryList> m_Accessories;

private:
    void UpdateTexts();
    void SpawnModel();
    ScriptRuntime::IEnumerator PoseModel();
    int m_PreviousClick = 0;
    int m_NextClick = 0;
    int m_EquipClick = 0;
};
} // namespace Game::Collection
