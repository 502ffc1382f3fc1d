#pragma once
// The player's data as the rest of the game reads it: for now the owned figures, the set
// of unlocked keys (claims and other one-time grants) and the change notification raised
// after every change. The one instance is made on first use; writing goes through the
// save system.

#include <string>
#include <vector>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
class PlayerData : public ScriptRuntime::Object
{
public:
    using ChangeHandler = ScriptRuntime::Delegate<void()>;
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>;

    static constexpr const char* kAlreadyUnlockedText = "PlayerData: key already unlocked: ";

    // The player data, made on first use.
    static ScriptRuntime::Ref<PlayerData> Instance();
    // Puts a given player data in place (null forgets it; the next Instance makes one).
    static void SetInstance(ScriptRuntime::Ref<PlayerData> data);
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    // The owned figures.
    const ScriptRuntime::Ref<FigureList>& get_CollectionA() const { return m_CollectionA; }
    // True when an owned figure is of the definition (definitions compared by id).
    bool OwnsFigure(const ScriptRuntime::Ref<FigureDefinition>& definition) const;

    // Whether the typed entries hold one of exactly type T.
    template<typename T>
    bool Has() const { return Game::Core::TypedLookups::HasOfType<T>(m_Entries); }

    bool IsUnlocked(const std::string& key) const;
    // Adds the key (a key already there is logged and kept once), then saves and notifies.
    void AddUnlock(const std::string& key);
    const std::vector<std::string>& UnlockedKeys() const { return m_UnlockedKeys; }

    // The owned figures in the order they were acquired.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>> CollectionB();

    void add_Changed(const ChangeHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangeHandler& handler) { m_Changed.Remove(handler); }
    void RaiseChanged() { m_Changed.Invoke(); }

    void ctor();

    ScriptRuntime::Ref<FigureList> m_CollectionA;
    // Entries of several kinds the player holds.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>> m_Entries;
    ScriptRuntime::Event<> m_Changed;
    std::vector<std::string> m_UnlockedKeys;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>> m_CollectionB;
};
} // namespace Game::Figures
