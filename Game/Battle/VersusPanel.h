#pragma once
// The pre-battle screen's versus panel as the screens over it reach it: its slots (an icon
// and a label each), its entries (an emphasis behaviour and a sprite each), the three team
// displays that each show a figure, the team hint and the team's root object.

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class VersusSlot : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<RichText::RichTextBase> Label;
};

class VersusEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Emphasis;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite;
};

// One of the panel's team places: shows a figure (none clears it).
class VersusTeamDisplay : public NuvroEngine::NovaBehaviour
{
public:
    virtual void ShowFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure) { Shown = std::move(figure); }

    ScriptRuntime::Ref<Game::Figures::FigureInstance> Shown;
};

class VersusPanel : public NuvroEngine::NovaBehaviour
{
public:
    using SlotList = System::Collections::Generic::List<ScriptRuntime::Ref<VersusSlot>>;
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<VersusEntry>>;

    void ctor();

    ScriptRuntime::Ref<SlotList> Slots;
    ScriptRuntime::Ref<EntryList> Entries;
    // In declaration order: the first, second and third team display.
    ScriptRuntime::Ref<VersusTeamDisplay> FirstDisplay;
    ScriptRuntime::Ref<VersusTeamDisplay> SecondDisplay;
    ScriptRuntime::Ref<VersusTeamDisplay> ThirdDisplay;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TeamHint;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TeamRoot;
};

// The pre-battle screen as its panels reach it: the rule banner panel it slides out when the
// battle starts, and the pop-up open over it (none when none is).
class PreBattleScreen : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> RuleBanner;
    ScriptRuntime::Ref<NuvroEngine::GameObject> OpenPopup;
};
} // namespace Game::Battle
