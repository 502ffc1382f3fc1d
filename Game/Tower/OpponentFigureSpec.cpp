/*
 * Holds the defaults, the copying, the text form and the script registration of an opponent spec.
 * Clone fills a new spec field by field and gives it lists and an array of its own, while ToString
 * takes the figure's name from the installed TowerGameLink and writes the numbers behind fixed
 * labels. Neither changes the spec it is called on. A field added to the class needs a line in
 * Clone and one in the registration block, as neither finds fields by itself.
 */
#include "Game/Tower/OpponentFigureSpec.h"

#include <string>

#include "Game/Tower/TowerGameLink.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

namespace
{
// A null list comes back as an empty one, so the id lists of a clone can be walked without a null
// check even where the source's could not.
Ref<OpponentFigureSpec::IdList> CopyOf(const Ref<OpponentFigureSpec::IdList>& list)
{
    Ref<OpponentFigureSpec::IdList> copy = ScriptRuntime::New<OpponentFigureSpec::IdList>();
    if (list.Get() != nullptr)
        for (int32_t i = 0; i < list->Count(); ++i)
            copy->Add((*list)[i]);
    return copy;
}

// A null array or an index past its end reads as 0, so a spec with two stats prints 0 for the
// third and fourth. Negative indexes are not caught; the caller counts up from 0.
int32_t BaseStat(const Ref<OpponentFigureSpec::StatArray>& stats, int32_t index)
{
    return stats.Get() != nullptr && index < stats->Length() ? (*stats)[index] : 0;
}
} // namespace

void OpponentFigureSpec::ctor()
{
    // -1 marks no figure, and no item below, since 0 could be taken for an id.
    FigureId = -1;
    Level = 1;
    AbilityIds = ScriptRuntime::New<IdList>();
    NodeIds = ScriptRuntime::New<IdList>();
    BaseStats = ScriptRuntime::NewArray<int32_t>(kBaseStatCount);
    ItemId = -1;
    StatH = -1;
}

Ref<OpponentFigureSpec> OpponentFigureSpec::Clone() const
{
    Ref<OpponentFigureSpec> copy = ScriptRuntime::New<OpponentFigureSpec>();
    copy->FigureId = FigureId;
    copy->Level = Level;
    copy->AbilityIds = CopyOf(AbilityIds);
    copy->NodeIds = CopyOf(NodeIds);
    // Unlike the id lists, a null array stays null in the copy. The length comes from the source
    // and not from kBaseStatCount, so a longer or shorter array is copied whole.
    if (BaseStats.Get() == nullptr)
        copy->BaseStats = nullptr;
    else
    {
        copy->BaseStats = ScriptRuntime::NewArray<int32_t>(BaseStats->Length());
        for (int32_t i = 0; i < BaseStats->Length(); ++i)
            (*copy->BaseStats)[i] = (*BaseStats)[i];
    }
    copy->StatE = StatE;
    copy->StatF = StatF;
    copy->ItemId = ItemId;
    copy->StatH = StatH;
    return copy;
}

Ref<System::String> OpponentFigureSpec::ToString() const
{
    TowerGameLink* link = TowerGameLink::Installed();
    // The name is null both without an installed link and when the link returns none; either way
    // the id is logged and, for id 12, the text starts with "#12".
    Ref<System::String> name = link != nullptr ? link->FigureName(FigureId) : nullptr;
    std::string text;
    if (name.Get() != nullptr)
        text = System::String::Utf8Of(name);
    else
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kUnknownFigureLog) + std::to_string(FigureId)));
        text = "#" + std::to_string(FigureId);
    }
    text += " level " + std::to_string(Level);
    // Sized by the same constant as the loop below: raising kBaseStatCount without adding a label
    // would leave a null pointer to be joined to a string.
    static constexpr const char* kStatLabels[kBaseStatCount] = {" health ", " stat B ", " stat C ", " stat D "};
    for (int32_t i = 0; i < kBaseStatCount; ++i)
        text += kStatLabels[i] + std::to_string(BaseStat(BaseStats, i));
    text += " stat E " + std::to_string(StatE);
    text += " stat F " + std::to_string(StatF);
    text += " item " + std::to_string(ItemId);
    text += " stat H " + std::to_string(StatH);
    text += " (opponent)";
    return System::String::New(text);
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::OpponentFigureSpec, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "OpponentFigureSpec")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Tower::OpponentFigureSpec;
    c.Field("FigureId", &OpponentFigureSpec::FigureId);
    c.Field("Level", &OpponentFigureSpec::Level);
    c.Field("AbilityIds", &OpponentFigureSpec::AbilityIds);
    c.Field("NodeIds", &OpponentFigureSpec::NodeIds);
    c.Field("BaseStats", &OpponentFigureSpec::BaseStats);
    c.Field("StatE", &OpponentFigureSpec::StatE);
    c.Field("StatF", &OpponentFigureSpec::StatF);
    c.Field("ItemId", &OpponentFigureSpec::ItemId);
    c.Field("StatH", &OpponentFigureSpec::StatH);
    c.Method("ctor", &OpponentFigureSpec::ctor);
    c.Method("Clone", &OpponentFigureSpec::Clone);
    c.Method("ToString", &OpponentFigureSpec::ToString);
}
