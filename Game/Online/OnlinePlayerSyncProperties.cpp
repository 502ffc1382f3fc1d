// The player sync's side of the player properties: the readers of the owner's values, the
// own player's publishing and the reading of the owner's figures and battle team.

#include <string>

#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FigureRecord.h"
#include "Game/Online/OnlinePlayerSync.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
using FigureRecordList = System::Collections::Generic::List<Ref<FigureRecord>>;
using IndexList = System::Collections::Generic::List<int32_t>;

// One builder serves the syncs of the whole process. It is empty until InstallFigureBuilder runs,
// and ReadOwnerProperties tests it before the call, since calling an empty std::function throws.
OnlinePlayerSync::FigureBuilder s_FigureBuilder;
// Stands in for an owner's table when there is no owner, so the getters can dereference
// OwnerProperties without a null test and read it as a table with no keys.
const Realtime::PropertyTable s_NoProperties;

// The snapshot in a property's bytes when it is a list of the class; none, with the reason
// logged, otherwise.
template<typename List>
Ref<List> ReadList(const Realtime::PropertyTable& table, const char* key)
{
    const std::optional<Realtime::Bytes> bytes = table.GetBytes(key);
    if (!bytes)
    {
        OnlineConnectionManager::Log(std::string("Error: the property ") + key + " holds no bytes");
        return nullptr;
    }
    Ref<ScriptRuntime::Object> value;
    try
    {
        // The bytes were set by another client, so they may be cut short or be no snapshot at all.
        // The exception stops here and the caller sees only a null list.
        value = BinarySnapshot::Deserialize(*bytes);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        OnlineConnectionManager::Log(std::string("Error: the property ") + key +
                                     " does not read: " + (thrown != nullptr ? System::String::Utf8Of(thrown->m_Message) : std::string()));
        return nullptr;
    }
    // The class must be exactly List, which is what makes the static_cast below valid. An index
    // list stored under the figures key reads well as a snapshot but is refused here.
    if (value.Get() == nullptr || ScriptRuntime::GetObjectClass(value.Get()) != ScriptRuntime::ClassOf<List>())
    {
        OnlineConnectionManager::Log(std::string("Error: the property ") + key + " holds another record");
        return nullptr;
    }
    return Ref<List>(static_cast<List*>(value.Get()));
}
} // namespace

// Replaces the builder for later readings; figures already built stay as they are. Passing nullptr
// goes back to storing the records themselves.
void OnlinePlayerSync::InstallFigureBuilder(FigureBuilder builder)
{
    s_FigureBuilder = std::move(builder);
}

// Walks from manager to client to room to player, and a gap at any step ends in the empty table,
// so the result is never null. The pointer leads into the player's own table: use it at once and
// don't keep it.
const Realtime::PropertyTable* OnlinePlayerSync::OwnerProperties() const
{
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    const Realtime::Room* room = client != nullptr ? client->CurrentRoom() : nullptr;
    const Realtime::Player* owner = room != nullptr ? room->Find(get_Id()) : nullptr;
    if (owner != nullptr)
        return &owner->properties;
    OnlineConnectionManager::Log("Error: the player sync has no owner to read properties of");
    return &s_NoProperties;
}

std::string OnlinePlayerSync::get_PortraitName() const
{
    return PlayerProperties::Portrait(*OwnerProperties());
}

int32_t OnlinePlayerSync::get_Level() const
{
    return PlayerProperties::Level(*OwnerProperties());
}

int32_t OnlinePlayerSync::get_Rating() const
{
    return PlayerProperties::Rating(*OwnerProperties());
}

int32_t OnlinePlayerSync::get_BattleItem() const
{
    return PlayerProperties::BattleItem(*OwnerProperties());
}

// Does nothing without a client or on a replica, since only the owner may set these values. All
// values go out in one table.
void OnlinePlayerSync::PublishOwnProperties(const std::string& portrait, int32_t level, int32_t rating, ScriptRuntime::Object* figureRecords)
{
    Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    if (client == nullptr || !get_IsMine())
        return;
    OnlineConnectionManager::Log("Publishing the properties of " + get_OwnerNickname());
    Realtime::PropertyTable table;
    table.Set(PlayerProperties::kPortrait, portrait);
    table.Set(PlayerProperties::kLevel, level);
    table.Set(PlayerProperties::kRating, rating);
    // Without records the key is left out rather than set empty, so a reader of these changes
    // keeps the figures it already has.
    if (figureRecords != nullptr)
        table.Set(PlayerProperties::kFigures, BinarySnapshot::Serialize(figureRecords));
    client->SetLocalPlayerProperties(table);
}

// Returns false only when a figures or team value is present but can't be read to its end. Changes
// for another player count as success, because there is nothing to do here.
bool OnlinePlayerSync::ReadOwnerProperties(int32_t actor, const Realtime::PropertyTable* changes)
{
    if (actor == LocalActor() || actor != get_Id())
        return true;
    const std::string nickname = get_OwnerNickname();
    OnlineConnectionManager::Log("Reading the properties of " + nickname);
    // With changes given, only the keys in them are looked at; a null pointer means reading all
    // that the owner has set.
    const Realtime::PropertyTable& table = changes != nullptr ? *changes : *OwnerProperties();
    // Figures come before the team, because the team's indexes point into Figures. When both
    // arrive together, the team must be picked from the new list.
    if (table.Contains(PlayerProperties::kFigures))
    {
        Ref<FigureRecordList> records = ReadList<FigureRecordList>(table, PlayerProperties::kFigures);
        if (records == nullptr)
            return false;
        OnlineConnectionManager::Log("Figures of " + nickname + " received");
        // Cleared only once the list has been read, so bytes that don't read leave the old
        // figures. A missing record further on ends the loop with the figures before it in place.
        Figures.clear();
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            Ref<FigureRecord> record = (*records)[i];
            if (record == nullptr)
            {
                OnlineConnectionManager::Log("Error: figure " + std::to_string(i) + " of " + nickname + " is missing");
                return false;
            }
            Figures.push_back(s_FigureBuilder ? s_FigureBuilder(i, record) : Ref<ScriptRuntime::Object>(record.Get()));
            OnlineConnectionManager::Log("Figure of definition " + std::to_string(record->DefinitionId));
        }
    }
    if (table.Contains(PlayerProperties::kTeam))
    {
        Ref<IndexList> indexes = ReadList<IndexList>(table, PlayerProperties::kTeam);
        if (indexes == nullptr)
            return false;
        OnlineConnectionManager::Log("Team of " + nickname + " received");
        Team.clear();
        for (int32_t i = 0; i < indexes->Count(); ++i)
        {
            const int32_t index = (*indexes)[i];
            // With three figures, 0 to 2 pass and 3 or -1 ends the reading. Entries already added
            // stay in Team.
            if (index < 0 || static_cast<size_t>(index) >= Figures.size())
            {
                OnlineConnectionManager::Log("Error: team index " + std::to_string(index) + " of " + nickname + " is outside its " +
                                             std::to_string(Figures.size()) + " figures");
                return false;
            }
            // The team shares the object held in Figures and makes no copy.
            Team.push_back(Figures[static_cast<size_t>(index)]);
        }
    }
    return true;
}
} // namespace Game::Online
