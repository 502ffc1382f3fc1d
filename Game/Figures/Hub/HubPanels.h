#pragma once
// The loadout hub's panels as the hub's users drive them: the figure detail panel, the
// figure display panel, the figure slot panel and the extra panel with its slot board.
// Each holds the members its scene sets and the switches of its controls.

#include <cstdint>

#include "Game/Figures/Hub/DragSlotController.h"
#include "Game/Figures/Hub/HubWidgets.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
using BehaviourList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Behaviour>>;

class FigureDetailPanel : public NuvroEngine::NovaBehaviour
{
public:
    // Shows the figure of the owned list.
    virtual void Fill(FigureRef figure, ScriptRuntime::Ref<FigureList> figures, ScriptRuntime::Ref<Game::Figures::PlayerData> player);
    // Every control of the panel: the three cards' items and the others.
    virtual void SetControlsEnabled(bool enabled);

    FigureRef Figure;
    ScriptRuntime::Ref<CardWidget> FirstCard;
    ScriptRuntime::Ref<CardWidget> ButtonA;
    ScriptRuntime::Ref<CardWidget> ButtonB;
    // The controls besides the three cards' items.
    ScriptRuntime::Ref<BehaviourList> Controls;
    // Two controls whose child sprites, a sprite and a text that show the panel's state.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ShadedControlA;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ShadedControlB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ShadedSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> ShadedText;
    ScriptRuntime::Ref<DetailTabs> Tabs;
    // The behaviour of the ability arrangement screen, which lives above the hub.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> AbilityDrag;
};

class FigureDisplayPanel : public NuvroEngine::NovaBehaviour
{
public:
    virtual void SetToggleGroupEnabled(bool enabled);
    // The sized anchor's width is about the panel's target width.
    virtual bool HasTargetWidth();

    ScriptRuntime::Ref<DragSlotController> Slots;
    ScriptRuntime::Ref<ItemList> ToggleButtons;
    // While false the panel's reveal hides the marker and plays its animations.
    bool SkipReveal;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Marker;
    ScriptRuntime::Ref<NuvroEngine::Transform> LabelAnchor;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> SizedAnchor;
    float TargetWidth;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Control;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ArrowControl;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> ConfirmControl;
    // Set and cleared by the panel: the figure chosen, and the one waiting to be placed.
    FigureRef Selected;
    FigureRef Pending;
};

class FigureSlotPanel : public NuvroEngine::NovaBehaviour
{
public:
    virtual void SetFirstToggleGroupEnabled(bool enabled);
    virtual void SetSecondToggleGroupEnabled(bool enabled);

    ScriptRuntime::Ref<DragSlotController> Slots;
    ScriptRuntime::Ref<ItemList> FirstToggles;
    ScriptRuntime::Ref<ItemList> SecondToggles;
};

// A row of the slot board with its slots.
class SlotRow : public NuvroEngine::NovaBehaviour
{
public:
    using SlotList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Transform>>;

    ScriptRuntime::Ref<SlotList> Slots;
};

class SlotBoard : public NuvroEngine::NovaBehaviour
{
public:
    using RowList = System::Collections::Generic::List<ScriptRuntime::Ref<SlotRow>>;
    using ChosenHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    void set_FlagA(bool value) { FlagA = value; }
    void set_FlagB(bool value) { FlagB = value; }
    ScriptRuntime::Ref<RowList> get_Rows() const { return Rows; }
    int32_t get_CurrentIndex() const { return CurrentIndex; }
    void add_ItemChosen(const ChosenHandler& handler) { m_ItemChosen.Add(handler); }
    void remove_ItemChosen(const ChosenHandler& handler) { m_ItemChosen.Remove(handler); }
    void RaiseItemChosen(ScriptRuntime::Ref<ScriptRuntime::Object> item) { m_ItemChosen.Invoke(std::move(item)); }
    size_t ItemChosenHandlerCount() const { return m_ItemChosen.Count(); }

    bool FlagA;
    bool FlagB;
    ScriptRuntime::Ref<RowList> Rows;
    int32_t CurrentIndex;

    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> m_ItemChosen;
};

class HubExtraPanel : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<SlotBoard> Board;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> FocusControl;
    ScriptRuntime::Ref<TouchRotateCamera> ModelCamera;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Control;
};
} // namespace Game::Collection
