/*
 * Turns the type of the shown figure into two neighbouring sprite names. Start and set_Figure both
 * lead to Refresh, which reads the type from the figure's definition, steps one up and one down
 * within the cycle and looks both names up in a table kept for the script run. Refresh's early
 * returns leave the icons as they were.
 */
#include "Game/Map/Hud/TypeMatchupIcons.h"

#include "Game/Figures/TypeIconSprites.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using SpriteTable = System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>;

namespace
{
// Made again in each run of the script runtime.
ScriptRuntime::RunObject<SpriteTable> s_SpriteNames;

// A type without an entry gives a null name.
Ref<System::String> NameOf(const Ref<SpriteTable>& names, int32_t type)
{
    Ref<System::String> name;
    return names->TryGetValue(type, &name) ? name : nullptr;
}
} // namespace

Ref<SpriteTable> TypeMatchupIcons::SpriteNames()
{
    if (Ref<SpriteTable> names(s_SpriteNames.Get()); names.Get() != nullptr)
        return names;
    Ref<SpriteTable> names = ScriptRuntime::New<SpriteTable>();
    for (const auto& [type, name] : Game::Figures::TypeIconSprites::kEntries)
        names->Set(type, System::String::New(name));
    s_SpriteNames.Set(names);
    return names;
}

void TypeMatchupIcons::set_Figure(Ref<Game::Figures::FigureInstance> figure)
{
    // Setting the same figure again does no work, so a change inside it needs a call to Refresh.
    if (figure.Get() == Figure.Get())
        return;
    // A null figure is kept too, but Refresh then returns and the last icons stay.
    Figure = std::move(figure);
    Refresh();
}

void TypeMatchupIcons::Refresh()
{
    if (Figure.Get() == nullptr || Figure->Definition.Get() == nullptr)
        return;
    const int32_t type = Figure->Definition->ValueA();
    if (type < 0 || type >= kTypeCount)
        return;
    const Ref<SpriteTable> names = SpriteNames();
    if (NextTypeIcon != nullptr)
        NextTypeIcon->Sprite().SetSprite(System::String::Utf8Of(NameOf(names, (type + 1) % kTypeCount)));
    // Adding kTypeCount first keeps the dividend from going negative: type 0 gives (0 + 6 - 1) % 6
    // = 5, while -1 % 6 is -1 in C++.
    if (PreviousTypeIcon != nullptr)
        PreviousTypeIcon->Sprite().SetSprite(System::String::Utf8Of(NameOf(names, (type + kTypeCount - 1) % kTypeCount)));
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::TypeMatchupIcons, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TypeMatchupIcons")
{
    using Game::Map::TypeMatchupIcons;
    c.Field("NextTypeIcon", &TypeMatchupIcons::NextTypeIcon);
    c.Field("PreviousTypeIcon", &TypeMatchupIcons::PreviousTypeIcon);
    c.Field("Figure", &TypeMatchupIcons::Figure);
    c.Method("Start", &TypeMatchupIcons::Start);
    c.Method("set_Figure", &TypeMatchupIcons::set_Figure);
    c.Method("Refresh", &TypeMatchupIcons::Refresh);
}
