#include "Game/Figures/PlayerData.h"

#include <algorithm>
#include <cstdint>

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
    if (PlayerData* kept = s_PlayerDataInstance.Get(); kept != nullptr)
        return Ref<PlayerData>(kept);
    // Kept before it reads the store, so that code the reading reaches finds this one.
    s_PlayerDataInstance.Set(ScriptRuntime::New<PlayerData>());
    Ref<PlayerData> made(s_PlayerDataInstance.Get());
    made->Initialise();
    return made;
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

void PlayerData::Initialise()
{
    m_Currency = std::max(SaveSystem::GetIntOrDefault(kCurrencyKey, 0), 0);
}

void PlayerData::StoreCurrency(int64_t value)
{
    m_Currency = static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
    SaveSystem::SetInt(kCurrencyKey, m_Currency);
    SaveSystem::Save();
    RaiseChanged();
}

void PlayerData::AddCurrency(int32_t amount)
{
    StoreCurrency(static_cast<int64_t>(m_Currency) + amount);
}

void PlayerData::SpendCurrency(int32_t amount)
{
    StoreCurrency(static_cast<int64_t>(m_Currency) - amount);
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
    c.Field("currency", &Game::Figures::PlayerData::m_Currency);
    c.Method("get_CollectionB", &Game::Figures::PlayerData::CollectionB);
    c.Method("get_Currency", &Game::Figures::PlayerData::get_Currency);
    c.Method("AddCurrency", &Game::Figures::PlayerData::AddCurrency);
    c.Method("SpendCurrency", &Game::Figures::PlayerData::SpendCurrency);

}
