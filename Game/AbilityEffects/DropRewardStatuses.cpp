// The statuses the battle's drop rewards place, made from the status effects' table by
// kind, and the resistance a figure meets them with; installed when the library loads.
// A drop type whose status class has no kind in the table makes nothing, and the reward
// logs it.

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/Drops/DropEffects.h"

namespace Game::AbilityEffects
{
namespace
{
// The table's kind of each drop type's status; 0 for none.
constexpr int32_t kDropStatusKinds[10] = {0, 0, 0, 1, 14, 0, 15, 6, 19, 11};

class TableDropEffects final : public Game::Battle::DropEffects
{
public:
    ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateStatus(const Game::Battle::DropStatusRequest& request) override
    {
        const int32_t kind = request.dropType >= 0 && request.dropType < 10 ? kDropStatusKinds[request.dropType] : 0;
        StatusCreation::Creator creator = kind != 0 ? StatusCreation::Find(kind) : nullptr;
        if (creator == nullptr)
            return DropEffects::CreateStatus(request);
        StatusEffectValues values;
        values.kind = kind;
        values.side = request.side;
        values.stats = request.record;
        switch (request.dropType)
        {
        case 3:
            // The freeze shuts the roster's input for the value's seconds.
            values.host = request.roster;
            values.duration = request.value;
            break;
        case 4: values.duration = request.value; break;
        case 6:
            values.amount = request.count;
            values.duration = request.value;
            break;
        case 7:
            // The shield's shell is the pooled object of the reference's name; it heals the
            // amount when it lasts the value's seconds.
            values.textA = request.reference != nullptr ? request.reference->name() : System::String::New("");
            values.amount = request.amount;
            values.duration = request.value;
            break;
        case 8: values.valueA = request.value; break;
        case 9: values.duration = request.value; break;
        default: break;
        }
        return creator(values);
    }
    float StatusResistance(const Game::Figures::FigureStats& record) override { return FigureBattleTerms::StatusResistance(record); }
};

TableDropEffects s_TableDropEffects;
const bool s_TableDropEffectsInstalled = (Game::Battle::DropEffects::Install(&s_TableDropEffects), true);
} // namespace
} // namespace Game::AbilityEffects
