#pragma once
// The loadout hub's page of owned accessories: their cards in the accessory grid, each
// marked while its accessory is equipped, and the drop of a dragged card on an accessory
// drop slot of the scene, which equips the accessory while fewer than six are equipped.
// The list is built once per binding from the owned accessories the inventory shows;
// equip changes refill the cards on screen at once.

#include <cstdint>

#include "Game/Collection/AccessoryPageGrid.h"
#include "Game/Figures/PlayerData.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
// A drop target of the accessory inventory: a 2D collider's object carrying it accepts
// dragged accessory cards.
class AccessoryDropSlot : public NuvroEngine::NovaBehaviour
{
};

class AccessoryInventoryPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kAppearState = "AccessoryCardAppear";
    // Cards filled later than this after the panel shows skip to the end of their appear
    // animation.
    static constexpr float kAppearSeconds = 0.25f;

    void OnEnable();
    void OnDisable();
    void OnDestroy();

    const ScriptRuntime::Ref<Game::Figures::PlayerData>& get_PlayerData() const { return m_PlayerData; }
    void SetPlayerData(ScriptRuntime::Ref<Game::Figures::PlayerData> playerData);
    void RefreshGrid();
    void SetupCard(ScriptRuntime::Ref<AccessoryCard> card, ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory);
    void OnCardDropped(ScriptRuntime::Ref<AccessoryCard> copy);

    ScriptRuntime::Ref<AccessoryPageGrid> Grid;
    float ShownTime;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_PlayerData;

private:
    void Unbind();
};
} // namespace Game::Collection
