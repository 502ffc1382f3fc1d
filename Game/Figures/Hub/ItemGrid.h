#pragma once
// The hub's item panel grid as its users see it: pages of item cells (each with its
// transform and sprite), whether drags scroll the pages, and the event raised with the
// item a player chooses.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class ItemCell : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite;
};

class ItemPage : public NuvroEngine::NovaBehaviour
{
public:
    using CellList = System::Collections::Generic::List<ScriptRuntime::Ref<ItemCell>>;

    ScriptRuntime::Ref<CellList> Cells;
};

class ItemGrid : public NuvroEngine::NovaBehaviour
{
public:
    using PageList = System::Collections::Generic::List<ScriptRuntime::Ref<ItemPage>>;
    using ChosenHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    void ctor() { AllowScroll = true; }

    ScriptRuntime::Ref<PageList> get_Pages() const { return Pages; }
    void add_ItemChosen(const ChosenHandler& handler) { m_ItemChosen.Add(handler); }
    void remove_ItemChosen(const ChosenHandler& handler) { m_ItemChosen.Remove(handler); }
    void RaiseItemChosen(ScriptRuntime::Ref<ScriptRuntime::Object> item) { m_ItemChosen.Invoke(std::move(item)); }
    size_t ItemChosenHandlerCount() const { return m_ItemChosen.Count(); }

    ScriptRuntime::Ref<PageList> Pages;
    bool AllowScroll;

    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> m_ItemChosen;
};
} // namespace Game::Collection
