/*
 * Copies, compares and announces changes to the social records, and registers them with the script
 * runtime. Clones carry data and leave subscribers behind; a friend entry's setters store the new
 * flag before raising its events. The traverse callbacks show the runtime the references that
 * subscriptions hold, which the field lists do not name. A new field therefore needs registering,
 * and a new event a line in its record's traverse callback.
 */
#include "Game/Online/SocialRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
// Null and zero length both count as absent; a text of spaces counts as present.
bool IsPresent(const System::String* text)
{
    return text != nullptr && text->Length() > 0;
}
} // namespace

ScriptRuntime::Ref<BattleInvitation> BattleInvitation::Clone() const
{
    ScriptRuntime::Ref<BattleInvitation> copy = ScriptRuntime::New<BattleInvitation>();
    copy->senderId = senderId;
    copy->Region = Region;
    copy->RoomName = RoomName;
    copy->FromNearbyPlayer = FromNearbyPlayer;
    return copy;
}

ScriptRuntime::Ref<FriendRequest> FriendRequest::Clone() const
{
    ScriptRuntime::Ref<FriendRequest> copy = ScriptRuntime::New<FriendRequest>();
    copy->senderId = senderId;
    copy->senderName = senderName;
    copy->data = data;
    copy->Portrait = Portrait;
    copy->Level = Level;
    copy->Rating = Rating;
    copy->state = state;
    return copy;
}

void FriendEntry::ctor()
{
    Level = 1;
    Rating = 2500;
}

// IsOnline and IsPlaying are left out, so the copy starts offline and not playing whatever the
// original's state.
ScriptRuntime::Ref<FriendEntry> FriendEntry::Clone() const
{
    ScriptRuntime::Ref<FriendEntry> copy = ScriptRuntime::New<FriendEntry>();
    copy->id = id;
    copy->name = name;
    copy->data = data;
    copy->isFriend = isFriend;
    copy->Portrait = Portrait;
    copy->Level = Level;
    copy->Rating = Rating;
    copy->Confirmed = Confirmed;
    return copy;
}

void FriendEntry::SetOnline(bool value)
{
    if (value == IsOnline)
        return;
    // Stored before the events, so handlers read the new value and a handler that sets the same
    // value again returns at once.
    IsOnline = value;
    const ScriptRuntime::Ref<FriendEntry> self(this);
    StatusChanged.Invoke();
    StatusChangedWithProfile.Invoke(self);
    OnlineChanged.Invoke();
    OnlineChangedWithProfile.Invoke(self);
}

void FriendEntry::SetPlaying(bool value)
{
    if (value == IsPlaying)
        return;
    // No event is particular to this flag; StatusChanged handlers must read both flags to learn
    // which one changed.
    IsPlaying = value;
    StatusChanged.Invoke();
    StatusChangedWithProfile.Invoke(ScriptRuntime::Ref<FriendEntry>(this));
}

bool FriendEntry::Equals(const ScriptRuntime::Object* other) const
{
    // Classes must match exactly, so an instance of a derived class is unequal even with the same
    // id. The check also makes the cast below valid.
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::GetObjectClass(this))
        return false;
    if (other == this)
        return true;
    // Texts are compared, not references, so two string objects with the same characters match.
    return System::String::Utf8Of(static_cast<const FriendEntry*>(other)->id) == System::String::Utf8Of(id);
}

int32_t FriendEntry::GetHashCode() const
{
    // FNV-1a over the id's UTF-8 bytes.
    uint32_t hash = 2166136261u;
    // The byte goes through uint8_t because a signed char would sign-extend: 0xC3 would become
    // 0xFFFFFFC3 and disturb the upper bits. The product wraps modulo 2^32. For the id "a" the
    // result is 0xE40C292C, returned as -468965076.
    for (const char byte : System::String::Utf8Of(id))
        hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
    return static_cast<int32_t>(hash);
}

bool HasSender(const BattleInvitation* invitation)
{
    return invitation != nullptr && IsPresent(invitation->senderId.Get());
}

bool HasSender(const FriendRequest* request)
{
    return request != nullptr && IsPresent(request->senderId.Get());
}
} // namespace Game::Online

namespace
{
void TraverseFriendRequest(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Online::FriendRequest*>(object)->Changed.VisitReferences(visitor);
}

void TraverseFriendEntry(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // All five events are visited; handlers held by one left out would be unknown to the runtime's
    // reference walk.
    auto* entry = static_cast<Game::Online::FriendEntry*>(object);
    entry->Changed.VisitReferences(visitor);
    entry->StatusChanged.VisitReferences(visitor);
    entry->StatusChangedWithProfile.VisitReferences(visitor);
    entry->OnlineChanged.VisitReferences(visitor);
    entry->OnlineChangedWithProfile.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Online::BattleInvitation, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "BattleInvitation")
{
    using Game::Online::BattleInvitation;
    c.Field("senderId", &BattleInvitation::senderId);
    c.Field("Region", &BattleInvitation::Region);
    c.Field("RoomName", &BattleInvitation::RoomName);
    c.Field("FromNearbyPlayer", &BattleInvitation::FromNearbyPlayer);
}

NUVRO_SCRIPT_CLASS(Game::Online::FriendRequest, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "FriendRequest")
{
    using Game::Online::FriendRequest;
    c.Field("senderId", &FriendRequest::senderId);
    c.Field("senderName", &FriendRequest::senderName);
    c.Field("data", &FriendRequest::data);
    c.Field("state", &FriendRequest::state);
    c.Field("Portrait", &FriendRequest::Portrait);
    c.Field("Level", &FriendRequest::Level);
    c.Field("Rating", &FriendRequest::Rating);
    c.Traverse(&TraverseFriendRequest);
}

NUVRO_SCRIPT_CLASS(Game::Online::FriendEntry, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "FriendEntry")
{
    using Game::Online::FriendEntry;
    c.Field("id", &FriendEntry::id);
    c.Field("name", &FriendEntry::name);
    c.Field("data", &FriendEntry::data);
    c.Field("isFriend", &FriendEntry::isFriend);
    c.Field("Portrait", &FriendEntry::Portrait);
    c.Field("Level", &FriendEntry::Level);
    c.Field("Rating", &FriendEntry::Rating);
    c.Field("Confirmed", &FriendEntry::Confirmed);
    // The two flags that Clone skips are registered like the rest.
    c.Field("IsOnline", &FriendEntry::IsOnline);
    c.Field("IsPlaying", &FriendEntry::IsPlaying);
    c.Traverse(&TraverseFriendEntry);
}

NUVRO_SCRIPT_CLASS(Game::Online::PortraitSeenMark, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "PortraitSeenMark")
{
    c.Field("Name", &Game::Online::PortraitSeenMark::Name);
    c.Field("Seen", &Game::Online::PortraitSeenMark::Seen);
}
