/*
 * Fills, bounds and compares lobby player records and keeps the game version that goes with them.
 * A new record starts from the constructor's defaults, which FromSession overwrites with a
 * session's values; a record from a nearby device goes through TakeAsHint, which changes it in
 * place or refuses it. Two records count as the same player by id alone, through OrdinalEquals.
 * The version is one string for the whole process, and the registrations at the end expose the
 * types to the script runtime by name.
 */
#include "Game/LocalMultiplayer/LobbyPlayerInfo.h"

#include <string>

#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::LocalMultiplayer
{
namespace
{
// Kept as characters, not as a script string, so it outlives a restart of the runtime.
std::u16string& ApplicationVersionSlot()
{
    // Built on the first call and then shared: the getter reads it and the setter assigns through
    // the returned reference.
    static std::u16string s_Version = u"1.0";
    return s_Version;
}
} // namespace

bool OrdinalEquals(const System::String* left, const System::String* right)
{
    // With a null on either side only the pointers are compared, which is true just when both are
    // null, and View is never called on a null string.
    if (left == nullptr || right == nullptr)
        return left == right;
    return left->View() == right->View();
}

namespace
{
// The limit counts UTF-16 units: a text of 65 is replaced by a new string of its first 64, while a
// null or shorter text keeps its own reference.
void Bound(ScriptRuntime::Ref<System::String>& text)
{
    if (text.Get() != nullptr && text->View().size() > static_cast<size_t>(kMaxHintTextLength))
        text = System::String::NewUtf16(text->View().substr(0, kMaxHintTextLength));
}
} // namespace

bool TakeAsHint(LobbyPlayerInfo& info)
{
    // A long id is refused, not cut, because two ids that share their first 64 units would become
    // one player under Equals. The test comes before any change, so a refused record is left as it
    // was. An id of exactly 64 units passes.
    if (info.id.Get() == nullptr || info.id->View().size() > static_cast<size_t>(kMaxHintTextLength))
        return false;
    Bound(info.displayName);
    Bound(info.avatar);
    info.isFriend = false;
    info.isOnline = false;
    info.isPlaying = false;
    return true;
}

ScriptRuntime::Ref<System::String> EscapedForLog(const ScriptRuntime::Ref<System::String>& text)
{
    if (text.Get() == nullptr)
        return System::String::New("");
    std::u16string out;
    for (char16_t unit : text->View())
    {
        if (unit == u'\\')
            out += u"\\\\";
        else if (unit < 0x20 || unit == 0x7F)
        {
            static constexpr char16_t kHex[] = u"0123456789abcdef";
            out += u"\\u00";
            out += kHex[(unit >> 4) & 0xF];
            out += kHex[unit & 0xF];
        }
        else
            out += unit;
    }
    return System::String::NewUtf16(out);
}

void LobbyPlayerInfo::ctor()
{
    rank = kDefaultRank;
    rating = kDefaultRating;
}

ScriptRuntime::Ref<LobbyPlayerInfo> LobbyPlayerInfo::FromSession(const Online::MatchSession* session)
{
    ScriptRuntime::Ref<LobbyPlayerInfo> info = ScriptRuntime::New<LobbyPlayerInfo>();
    // Without a session the caller still gets a record, with the default rank and rating, never a
    // null.
    if (session == nullptr)
        return info;
    info->id = session->OwnId;
    info->displayName = session->DisplayName;
    info->avatar = session->Portrait;
    info->rank = session->Level;
    info->rating = session->Rating;
    return info;
}

// Name, rank and the other fields do not count, so an updated record equals the older one of the
// same id. Two separate records that both lack an id are equal too, as null matches null.
bool LobbyPlayerInfo::Equals(const LobbyPlayerInfo* other) const
{
    if (other == this)
        return true;
    if (other == nullptr)
        return false;
    return OrdinalEquals(id.Get(), other->id.Get());
}

// The events are not registered as fields below, so the references their handlers hold are
// reported here. An event added to the class needs a line here as well, or the visitor will not
// see its handlers.
void LobbyPlayerInfo::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* info = static_cast<LobbyPlayerInfo*>(object);
    info->Updated.VisitReferences(visitor);
    info->StatusChanged.VisitReferences(visitor);
    info->StatusChangedFor.VisitReferences(visitor);
    info->OnlineChanged.VisitReferences(visitor);
    info->OnlineChangedFor.VisitReferences(visitor);
}

ScriptRuntime::Ref<System::String> LocalBattlePayload::ApplicationVersion()
{
    return System::String::NewUtf16(ApplicationVersionSlot());
}

// A null version stores an empty text; it does not bring back the initial one.
void LocalBattlePayload::SetApplicationVersion(ScriptRuntime::Ref<System::String> version)
{
    ApplicationVersionSlot() = version.Get() != nullptr ? std::u16string(version->View()) : std::u16string();
}
} // namespace Game::LocalMultiplayer

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::LobbyPlayerInfo, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "LobbyPlayerInfo")
{
    using Game::LocalMultiplayer::LobbyPlayerInfo;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &LobbyPlayerInfo::id);
    c.Field("displayName", &LobbyPlayerInfo::displayName);
    c.Field("avatar", &LobbyPlayerInfo::avatar);
    c.Field("rank", &LobbyPlayerInfo::rank);
    c.Field("rating", &LobbyPlayerInfo::rating);
    c.Field("isFriend", &LobbyPlayerInfo::isFriend);
    c.Field("isOnline", &LobbyPlayerInfo::isOnline);
    c.Field("isPlaying", &LobbyPlayerInfo::isPlaying);
    c.Method(".ctor", &LobbyPlayerInfo::ctor);
    c.Method("add_Updated", &LobbyPlayerInfo::add_Updated);
    c.Method("remove_Updated", &LobbyPlayerInfo::remove_Updated);
    c.Method("add_StatusChanged", &LobbyPlayerInfo::add_StatusChanged);
    c.Method("remove_StatusChanged", &LobbyPlayerInfo::remove_StatusChanged);
    c.Method("add_StatusChangedFor", &LobbyPlayerInfo::add_StatusChangedFor);
    c.Method("remove_StatusChangedFor", &LobbyPlayerInfo::remove_StatusChangedFor);
    c.Method("add_OnlineChanged", &LobbyPlayerInfo::add_OnlineChanged);
    c.Method("remove_OnlineChanged", &LobbyPlayerInfo::remove_OnlineChanged);
    c.Method("add_OnlineChangedFor", &LobbyPlayerInfo::add_OnlineChangedFor);
    c.Method("remove_OnlineChangedFor", &LobbyPlayerInfo::remove_OnlineChangedFor);
    c.Traverse(&LobbyPlayerInfo::Traverse);
}

// Both references are registered as fields, and the class has no events, so it registers no
// Traverse of its own.
NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::LocalBattlePayload, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "LocalBattlePayload")
{
    using Game::LocalMultiplayer::LocalBattlePayload;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("info", &LocalBattlePayload::info);
    c.Field("version", &LocalBattlePayload::version);
}
