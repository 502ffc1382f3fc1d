#pragma once
// The screen on which the player arranges a figure's abilities: a row of collection cards,
// one per place of the figure's ability row, and a row of drop slots with the places'
// positions. Cards are dragged from the collection into the slots and between slots (a
// press held long enough or moved far enough starts a drag); a card hovering a while over
// an occupied slot shifts the row towards the nearest free slot; a tap removes a slot
// card or opens the ability's description. A new order, once every open slot is filled
// and it differs from the collection's, is bought with coins.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Abilities/Arrangement/AbilityDropSlot.h"
#include "Game/Abilities/Arrangement/ArrangementAbilityCard.h"
#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/Hub/HubWidgets.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Abilities
{
class AbilityDragController : public NuvroEngine::NovaBehaviour
{
public:
    using CardArray = ScriptRuntime::Array<ScriptRuntime::Ref<ArrangementAbilityCard>>;
    using SlotArray = ScriptRuntime::Array<ScriptRuntime::Ref<AbilityDropSlot>>;
    // Raised with the dragged card.
    using DragHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    static constexpr const char* kPriceFormat = "{0}";
    // The figure's name, then the number of its element's glyph.
    static constexpr const char* kTitleFormat = "{0} <sprite={1}>";
    static constexpr int32_t kElementGlyphs[] = {13, 10, 15, 16, 11, 14, 12};
    static constexpr const char* kInfoPanelName = "AbilityInfoPanel";
    static constexpr const char* kDropSlotLayer = "UI";
    static constexpr const char* kAchievementId = "AbilitiesRearranged";
    static constexpr const char* kPickUpSound = "ability_pickup";
    static constexpr const char* kDropSound = "ability_drop";
    static constexpr const char* kRemoveSound = "ability_remove";
    static constexpr const char* kInfoSound = "ability_info";
    static constexpr const char* kConfirmSound = "ability_confirm";
    // A release this close to the press, in inches, is a tap.
    static constexpr float kTapDistance = 0.2f;
    static const NuvroEngine::Color kRaisedCaptionColour;
    static const NuvroEngine::Color kLoweredCaptionColour;

    // The glyph number of an element (0 to 6); 0 outside the table.
    static int32_t ElementGlyph(int32_t element);
    // The coins a confirmed arrangement costs.
    static int32_t Price();

    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // Binds the panel to a figure (none clears every card); also the handler of the
    // figure's change event.
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureStats> figure);
    void Populate();
    void ResetToCurrent();
    void Confirm();
    void Close();
    void UpdateConfirm();
    void ShowInfo(ScriptRuntime::Ref<ArrangementAbilityCard> card);
    void CloseInfo();
    void Drop(ScriptRuntime::Ref<ArrangementAbilityCard> dragged, ScriptRuntime::Ref<ArrangementAbilityCard> source);
    void SetThirdButtonActive(bool active);
    void SetSecondButtonEnabled(bool enabled);
    void add_DragStarted(const DragHandler& handler) { m_DragStarted.Add(handler); }
    void remove_DragStarted(const DragHandler& handler) { m_DragStarted.Remove(handler); }
    size_t DragStartedHandlerCount() const { return m_DragStarted.Count(); }

    void OnCardPressed(ScriptRuntime::Ref<ArrangementAbilityCard> card);
    void OnCardRemoveRequest(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> item);
    void OnPointerDown();
    void OnPointerUp();

    // The collection card showing the ability, or none.
    ScriptRuntime::Ref<ArrangementAbilityCard> CollectionCardOf(const ScriptRuntime::Ref<AbilityDefinition>& ability) const;
    // The slot holding the card, or none.
    ScriptRuntime::Ref<AbilityDropSlot> SlotOf(const ArrangementAbilityCard* card) const;
    bool ConfirmEnabled() const;

    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> m_DragStarted;
    ScriptRuntime::Ref<CardArray> CollectionCards;
    ScriptRuntime::Ref<SlotArray> DropSlots;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TouchArea;
    ScriptRuntime::Ref<Game::Collection::CardWidget> ConfirmButton;
    ScriptRuntime::Ref<Game::Collection::CardWidget> SecondButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ThirdButtonItem;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ThirdButtonSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> FourthButtonItem;
    ScriptRuntime::Ref<RichText::RichTextBase> Title;
    float DragDistance;
    float SecondThreshold;
    float DragHoldTime;
    float ShiftDelay;
    float ShiftMoveTime;
    bool AllowDrag;
    bool CloseOnRequest;
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera;
    bool PressActive;
    NuvroEngine::Vector3 PressStart;
    NuvroEngine::Vector3 PointerNow;
    NuvroEngine::Vector3 PressStartCopy;
    ScriptRuntime::Ref<ArrangementAbilityCard> PressedCard;
    float PressTime;
    bool Dragging;
    NuvroEngine::Vector3 DragOffset;
    ScriptRuntime::Ref<ArrangementAbilityCard> SourceCard;
    ScriptRuntime::Ref<ArrangementAbilityCard> DraggedCard;
    ScriptRuntime::Ref<AbilityDropSlot> HoveredSlot;
    float HoverTime;
    ScriptRuntime::Ref<AbilityInfoPanel> InfoPanel;
    ScriptRuntime::Ref<Game::Figures::FigureStats> Figure;

private:
    void WatchFigure(bool watch);
    // Hands the card's presses to the panel (the card's item passes them on to the panel's
    // area, so the panel hears the press too).
    void ListenToCard(const ScriptRuntime::Ref<ArrangementAbilityCard>& card);
    ScriptRuntime::Ref<ArrangementAbilityCard> PlaceCopy(const ScriptRuntime::Ref<ArrangementAbilityCard>& original, const ScriptRuntime::Ref<AbilityDropSlot>& slot,
                                                         int32_t previousPosition, int32_t position, bool keepWorldPosition);
    // Takes the card out of its slot: the slot cleared and unmarked, the collection card of
    // the same ability available again, the card destroyed.
    void RemoveFromSlot(const ScriptRuntime::Ref<AbilityDropSlot>& slot);
    void ClearSlots();
    void EnableCollection();
    void StartDrag();
    void FollowPointer();
    void Hover(const ScriptRuntime::Ref<AbilityDropSlot>& slot);
    void Unhover();
    void Shift();
    void MoveCard(int32_t from, int32_t to);
    int32_t IndexOf(const AbilityDropSlot* slot) const;
    int32_t PositionOfPlace(int32_t index);
    NuvroEngine::Vector3 WorldPoint(NuvroEngine::Vector3 screen);
    float TravelInches() const;
    bool CanAfford() const;
    void SetButtonHandlers(bool listen);

    // Keeps handlers that capture the panel from running once it is gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    std::vector<int> m_ButtonHandlers;
};
} // namespace Game::Abilities
