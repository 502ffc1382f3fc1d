/*
 * Brings in a pooled costume model for the user's figure, plays the change on both, switches the
 * user's stats to the costume at an animation event and hands the new model to the battle at the
 * end. Run fills CostumeModel and Finish reads it, so without a spawned model no replacement takes
 * place. The second behaviour only plays a state, named for the side the user stands on.
 */
#include "Game/AbilityEffects/CostumeBehaviours.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::BattleManager;

namespace
{
// A pool is named after the file of its resource path, without folders or extension.
std::string FileName(const std::string& path)
{
    // "Figures/Knight.v2/Red.prefab" gives "Red". Folders are cut first, so a dot in a folder name
    // does no harm. Without a slash the name starts at 0, and without a dot the whole name is
    // kept.
    const size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.substr(0, name.find_last_of('.'));
}

// Compares the two figures by identity. With no battle the answer is false, so callers then treat
// the user as being on the second side.
bool UserIsFirst(const AbilityBehaviour& behaviour)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr && battle->FirstFigure().Get() == behaviour.User.Get();
}
} // namespace

std::string CostumeChangeBehaviour::ModelPath(const Game::Figures::FigureDefinition& definition, const Game::Figures::FigureVariant* costume, bool firstSide)
{
    // A figure's own definition has one model for both sides.
    const std::string first = costume != nullptr ? System::String::Utf8Of(costume->BattleModelPath()) : System::String::Utf8Of(definition.BattlePrefabName);
    if (firstSide || costume == nullptr)
        return first;
    const std::string second = System::String::Utf8Of(costume->SecondSideModelPath());
    return second.empty() ? first : second;
}

ScriptRuntime::IEnumerator CostumeChangeBehaviour::Run()
{
    Ref<Game::Figures::FigureDefinition> definition = User->Definition();
    // The same status object picks the variant in OnAnimationEvent, which keeps model and stats on
    // one costume. If no variant is found, ModelPath falls back to the definition's own prefab.
    Ref<Game::Figures::FigureVariant> costume = definition != nullptr ? definition->FindVariant(Definition->StatusObjectA()) : nullptr;
    if (definition != nullptr)
    {
        const std::string path = ModelPath(*definition.Get(), costume.Get(), UserIsFirst(*this));
        CostumeModel = Game::Core::ObjectPool::SpawnByName<Game::Battle::BattleFigure>(System::String::New(FileName(path)), NuvroEngine::Vector3{0, 0, 0}, true);
    }
    if (CostumeModel != nullptr)
    {
        CostumeModel->transform()->set_localScale(User->transform()->localScale());
        CostumeModel->SetStats(User->Stats());
    }
    // Played even when no model was spawned, because the switch of the stats hangs on an event of
    // the animation and not on the model.
    PlayOnUser(System::String::New(kChangeState), true);
    if (CostumeModel != nullptr && CostumeModel->m_Animator != nullptr)
        CostumeModel->PlayState(System::String::New(kAppearState), false, 0.0f);
    // Nothing here waits for the animation: the later steps come through OnAnimationEvent and
    // Finish.
    co_return;
}

void CostumeChangeBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    if (WholeEvent(animationEvent) == kSwitchEvent)
        User->Stats()->SetVariant(Definition->StatusObjectA());
}

void CostumeChangeBehaviour::Finish()
{
    // The base class finishes first, also when the checks below skip the replacement.
    AbilityBehaviour::Finish();
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || CostumeModel == nullptr)
        return;
    // The costume model takes the old figure's place on its side.
    battle->ReplaceFigure(CostumeModel, UserSideView != nullptr && UserSideView->IsFirstSide());
}

ScriptRuntime::IEnumerator SidedStateBehaviour::Run()
{
    // A state of "Attack" becomes "Attack_Near" for a user on the first side and "Attack_Far"
    // otherwise.
    const std::string state = AbilityState(kDefaultState)->ToUtf8() + (UserIsFirst(*this) ? kFirstSideSuffix : kSecondSideSuffix);
    PlayOnUser(System::String::New(state), true);
    co_return;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CostumeChangeBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "CostumeChangeBehaviour")
{
    using Game::AbilityEffects::CostumeChangeBehaviour;
    c.Field("CostumeModel", &CostumeChangeBehaviour::CostumeModel);
    c.Method("OnAnimationEvent", &CostumeChangeBehaviour::OnAnimationEvent).Virtual();
    c.Method("Finish", &CostumeChangeBehaviour::Finish).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SidedStateBehaviour, Game::AbilityEffects::PropStrikeBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "SidedStateBehaviour")
{
}
