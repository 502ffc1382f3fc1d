#include "Game/Figures/PlayerData.h"

#include <algorithm>

#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<PlayerData> s_PlayerDataInstance;
}

Ref<PlayerData> PlayerData::Instance()
{
    return s_PlayerDataInstance.GetOrMake([] { return ScriptRuntime::New<PlayerData>(); });
}

void PlayerData::SetInstance(Ref<PlayerData> data)
{
    s_PlayerDataInstance.Set(std::move(data));
}

void PlayerData::ResetStatics()
{
    s_PlayerDataInstance.Clear();
}

void PlayerData::ctor()
{
    m_CollectionA = ScriptRuntime::New<FigureList>();
    m_Entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<ScriptRuntime::Object>>>();
}

bool PlayerData::OwnsFigure(const Ref<FigureDefinition>& definition) const
{
    if (definition.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (const Ref<FigureInstance>& figure : *m_CollectionA.Get())
        if (figure != nullptr && figure->Definition.Get() != nullptr && figure->Definition->Id == definition->Id)
            return true;
    return false;
}

bool PlayerData::IsUnlocked(const std::string& key) const
{
    return std::find(m_UnlockedKeys.begin(), m_UnlockedKeys.end(), key) != m_UnlockedKeys.end();
}

void PlayerData::AddUnlock(const std::string& key)
{
    if (IsUnlocked(key))
        NuvroEngine::Debug::Log(System::String::New(std::string(kAlreadyUnlockedText) + key));
    else
        m_UnlockedKeys.push_back(key);
    SaveSystem::Save();
    RaiseChanged();
}

Ref<System::Collections::Generic::List<Ref<FigureInstance>>> PlayerData::CollectionB()
{
    if (m_CollectionB.Get() == nullptr)
        m_CollectionB = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureInstance>>>();
    return m_CollectionB;
}
} // namespace Game::Figures

namespace
{
void TraversePlayerData(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Figures::PlayerData*>(object)->m_Changed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Figures::PlayerData, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PlayerData")
{
    c.Traverse(&TraversePlayerData);
    c.Field("collectionA", &Game::Figures::PlayerData::m_CollectionA);
    c.Field("entries", &Game::Figures::PlayerData::m_Entries);
    c.Field("collectionB", &Game::Figures::PlayerData::m_CollectionB);
    c.Method("get_CollectionB", &Game::Figures::PlayerData::CollectionB);

}
