/*
 * Reads a JSON timeline of device input into typed events and hands them out as the run's time
 * reaches them. ParseInputTimeline builds the document through a nesting limit, then takes the
 * entries in order: ReadEntry checks one entry's members and fills an event, and the Follow
 * functions check that it fits what earlier entries did to the application, the fingers and the
 * keys. That state lives for one parse, so whether an entry is accepted depends on those before
 * it. The first refusal ends the parse with an error text and no events. TimelineCursor then walks
 * the accepted events and relies on their times never going back.
 */
#include "Classes/InputTimeline.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "Runtime/Input/KeyCodes.h"

static_assert(kTimelineMaxKeyCode + 1 == kKeyMouse0, "a key entry's code is a keyboard key's");

namespace
{
struct NamedType
{
    const char* name;
    TimelineEventType type;
};
// ReadEntry matches these names exactly, case included, and EventTypeName turns a type back into
// its name for error texts. A type without a row here can't be written in a timeline.
const NamedType kEventTypes[] = {
    {"touch", TimelineEventType::kTouch},
    {"key", TimelineEventType::kKey},
    {"acceleration", TimelineEventType::kAcceleration},
    {"pad", TimelineEventType::kPad},
    {"resignActive", TimelineEventType::kResignActive},
    {"becomeActive", TimelineEventType::kBecomeActive},
    {"background", TimelineEventType::kBackground},
    {"foreground", TimelineEventType::kForeground},
    {"memoryWarning", TimelineEventType::kMemoryWarning},
    {"openURL", TimelineEventType::kOpenURL},
    {"screens", TimelineEventType::kScreens},
    {"rotation", TimelineEventType::kRotation},
};

const char* EventTypeName(TimelineEventType type)
{
    for (const NamedType& named : kEventTypes)
        if (named.type == type)
            return named.name;
    return "";
}

struct NamedPhase
{
    const char* name;
    TimelineTouchPhase phase;
};
const NamedPhase kTouchPhases[] = {
    {"began", TimelineTouchPhase::kBegan},
    {"moved", TimelineTouchPhase::kMoved},
    {"stationary", TimelineTouchPhase::kStationary},
    {"ended", TimelineTouchPhase::kEnded},
    {"cancelled", TimelineTouchPhase::kCancelled},
};

// A name's place is the value of its TimelinePadButton, and ReadEntry stores that place as the
// button. The assertion below checks the number of names, not their order, so keep both lists in
// the same order.
const char* const kPadButtonNames[] = {"a", "b", "x", "y", "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "up", "down", "left", "right",
                                       "leftThumbstickButton", "rightThumbstickButton", "menu", "options", "pause"};
static_assert(sizeof(kPadButtonNames) / sizeof(kPadButtonNames[0]) == size_t(TimelinePadButton::kPause) + 1);

// The largest coordinate a touch may have: far beyond any screen, small enough that
// every later conversion stays exact.
constexpr double kMaxTouchCoordinate = 100000.0;

// Reads members of one entry by name and checks their kind and range. Each reader returns false
// after writing the error; an absent optional member returns true and leaves the output as it was,
// so the caller's default stands. It keeps references to the entry and the error text, so both
// must outlive it.
class EntryReader
{
public:
    EntryReader(const rapidjson::Value& entry, size_t index, std::string& error) : m_Entry(entry), m_Index(index), m_Error(error) {}

    // Returns false so that a caller can report and refuse in one statement. The format takes the
    // name first and may take the value second; a format that uses only the name ignores the
    // value. Text beyond 255 characters is cut, which bounds the message when a name from the
    // timeline is very long.
    bool Fail(const char* format, const char* name, double value = 0.0)
    {
        char text[256];
        std::snprintf(text, sizeof(text), format, name, value);
        m_Error = "entry " + std::to_string(m_Index) + ": " + text;
        return false;
    }

    // A number in [low, high]; absent gives the fallback when one is allowed.
    bool Number(const char* name, double low, double high, double& out, bool required)
    {
        const rapidjson::Value::ConstMemberIterator member = m_Entry.FindMember(name);
        if (member == m_Entry.MemberEnd())
            return required ? Fail("\"%s\" is missing", name) : true;
        if (!member->value.IsNumber())
            return Fail("\"%s\" is not a number", name);
        const double value = member->value.GetDouble();
        // Both bounds are allowed. A NaN compares false with either bound, so it needs the
        // separate finiteness test.
        if (!std::isfinite(value) || value < low || value > high)
            return Fail("\"%s\" is out of range (%g)", name, value);
        out = value;
        return true;
    }

    bool Integer(const char* name, int low, int high, int& out, bool required)
    {
        const rapidjson::Value::ConstMemberIterator member = m_Entry.FindMember(name);
        if (member == m_Entry.MemberEnd())
            return required ? Fail("\"%s\" is missing", name) : true;
        // RapidJSON keeps a number written as 2.0 or 2e0 as a double, so it is refused here
        // although its value is whole; so is 3000000000, which doesn't fit an int.
        if (!member->value.IsInt())
            return Fail("\"%s\" is not a whole number", name);
        const int value = member->value.GetInt();
        if (value < low || value > high)
            return Fail("\"%s\" is out of range (%g)", name, double(value));
        out = value;
        return true;
    }

    bool Text(const char* name, std::string& out, bool required)
    {
        const rapidjson::Value::ConstMemberIterator member = m_Entry.FindMember(name);
        if (member == m_Entry.MemberEnd())
            return required ? Fail("\"%s\" is missing", name) : true;
        if (!member->value.IsString())
            return Fail("\"%s\" is not a text", name);
        // Copied with its length, so a text holding an escaped zero character isn't cut there.
        out.assign(member->value.GetString(), member->value.GetStringLength());
        return true;
    }

    // Has no optional form: an absent member is an error.
    bool Boolean(const char* name, bool& out)
    {
        const rapidjson::Value::ConstMemberIterator member = m_Entry.FindMember(name);
        if (member == m_Entry.MemberEnd())
            return Fail("\"%s\" is missing", name);
        if (!member->value.IsBool())
            return Fail("\"%s\" is not true or false", name);
        out = member->value.GetBool();
        return true;
    }

private:
    const rapidjson::Value& m_Entry;
    size_t m_Index;
    std::string& m_Error;
};

// Passes the reader's events on to the document and stops the parse at the first array
// or object nested deeper than kTimelineMaxNesting.
template<typename Handler>
class NestingLimit
{
public:
    explicit NestingLimit(Handler& handler) : m_Handler(handler) {}
    bool TooDeep() const { return m_TooDeep; }

    // The handler's own result goes back to the reader, since a false from it has to stop the
    // parse too.
    bool Null() { return m_Handler.Null(); }
    bool Bool(bool value) { return m_Handler.Bool(value); }
    bool Int(int value) { return m_Handler.Int(value); }
    bool Uint(unsigned value) { return m_Handler.Uint(value); }
    bool Int64(int64_t value) { return m_Handler.Int64(value); }
    bool Uint64(uint64_t value) { return m_Handler.Uint64(value); }
    bool Double(double value) { return m_Handler.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return m_Handler.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Handler.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Handler.Key(text, length, copy); }
    bool StartObject() { return Enter() && m_Handler.StartObject(); }
    bool EndObject(rapidjson::SizeType count) { --m_Depth; return m_Handler.EndObject(count); }
    bool StartArray() { return Enter() && m_Handler.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { --m_Depth; return m_Handler.EndArray(count); }

private:
    // Counts the level being entered, before the handler hears of it: kTimelineMaxNesting levels
    // pass and the next one returns false, which makes the reader stop with an error. m_TooDeep
    // then tells this stop from a syntax error. The End events count the level down again, so
    // siblings don't add up.
    bool Enter()
    {
        m_TooDeep = ++m_Depth > kTimelineMaxNesting;
        return !m_TooDeep;
    }

    Handler& m_Handler;
    int m_Depth = 0;
    bool m_TooDeep = false;
};

// Parses without recursion (the parser keeps its own stack on the heap), so no nesting
// can exhaust the thread's stack, and within the nesting limit.
struct LimitedParse
{
    const char* text;
    size_t length;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    // Document::Populate calls this with the document as the handler and takes over the root value
    // only when it returns true. The result and tooDeep stay in this object for the caller to read
    // afterwards.
    template<typename Handler>
    bool operator()(Handler& handler)
    {
        // Bounded by the length, so the text needs no terminating zero.
        rapidjson::MemoryStream stream(text, length);
        NestingLimit<Handler> limited(handler);
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, limited);
        tooDeep = limited.TooDeep();
        return !result.IsError();
    }
};

// The first member name an object holds twice, or null.
const char* RepeatedMemberName(const rapidjson::Value& object)
{
    // RapidJSON keeps both members of a repeated name and FindMember finds the first, so without
    // this check the second would be ignored silently. The views point into the object's own
    // strings, as does the returned name, so they hold only while the object does.
    std::unordered_set<std::string_view> names;
    for (rapidjson::Value::ConstMemberIterator member = object.MemberBegin(); member != object.MemberEnd(); ++member)
        if (!names.emplace(member->name.GetString(), member->name.GetStringLength()).second)
            return member->name.GetString();
    return nullptr;
}

// What the timeline's entries have done to the application and its touches so far, to
// refuse what a device never sends.
enum class ApplicationState
{
    kActive,
    kInactive,
    kBackground,
};

const char* ApplicationStateName(ApplicationState state)
{
    switch (state)
    {
        case ApplicationState::kActive: return "active";
        case ApplicationState::kInactive: return "inactive";
        case ApplicationState::kBackground: return "in the background";
    }
    return "";
}

struct TimelineState
{
    // The player plays a timeline once the application has become active.
    ApplicationState application = ApplicationState::kActive;
    // Indexed by finger number and by key code. Key place 0 stays unused, because codes start at
    // 1.
    bool fingerDown[kTimelineMaxFingers] = {};
    bool keyDown[kTimelineMaxKeyCode + 1] = {};
};

// The lifecycle entry's state change: resigning and becoming active again, or going to
// the background and coming back through the inactive state, as the device sends them.
bool FollowLifecycle(const TimelineEvent& event, size_t index, ApplicationState& state, std::string& error)
{
    // Here "from" is the one state in which the event may come. An active application can't get
    // "background" directly: the full round is resignActive, background, foreground, becomeActive.
    ApplicationState from = state;
    ApplicationState to = state;
    switch (event.type)
    {
        case TimelineEventType::kResignActive: from = ApplicationState::kActive; to = ApplicationState::kInactive; break;
        case TimelineEventType::kBecomeActive: from = ApplicationState::kInactive; to = ApplicationState::kActive; break;
        case TimelineEventType::kBackground: from = ApplicationState::kInactive; to = ApplicationState::kBackground; break;
        case TimelineEventType::kForeground: from = ApplicationState::kBackground; to = ApplicationState::kInactive; break;
        default: return true;
    }
    if (state != from)
    {
        error = "entry " + std::to_string(index) + ": the device never sends \"" + EventTypeName(event.type) + "\" while the application is " + ApplicationStateName(state);
        return false;
    }
    state = to;
    return true;
}

bool FollowTouch(const TimelineEvent& event, size_t index, bool* fingerDown, std::string& error)
{
    if (event.type != TimelineEventType::kTouch)
        return true;
    // ReadEntry has already held the finger within the array's range.
    bool& down = fingerDown[event.finger];
    const bool began = event.phase == TimelineTouchPhase::kBegan;
    // One comparison covers both mistakes: a began while the finger is down (true and true), and
    // another phase while it is up (false and false).
    if (began == down)
    {
        error = "entry " + std::to_string(index) + ": finger " + std::to_string(event.finger) + (began ? " is already down" : " is not down");
        return false;
    }
    // Ended and cancelled lift the finger, so the same number may begin again later.
    down = began || event.phase == TimelineTouchPhase::kMoved || event.phase == TimelineTouchPhase::kStationary;
    return true;
}

// A key code goes down and up in turn, as a keyboard sends it.
bool FollowKeyCode(const TimelineEvent& event, size_t index, bool* keyDown, std::string& error)
{
    // A count of 0 marks a key given by "input"; such entries have no down and up to follow.
    if (event.type != TimelineEventType::kKey || event.count == 0)
        return true;
    bool& down = keyDown[event.count];
    // A second press without a release between is refused, so a held key can't be written as
    // repeated presses.
    if (event.pressed == down)
    {
        error = "entry " + std::to_string(index) + ": key " + std::to_string(event.count) + (down ? " is already down" : " is not down");
        return false;
    }
    down = event.pressed;
    return true;
}

// Checks what one entry says by itself; only the time is compared with the entry before. The event
// is filled as the checks go on, so after a false it may be half written and must be dropped.
bool ReadEntry(const rapidjson::Value& entry, size_t index, double previousTime, TimelineEvent& event, std::string& error)
{
    EntryReader reader(entry, index, error);
    // Has to come before any member is looked up, since RapidJSON's lookups require an object.
    if (!entry.IsObject())
        return reader.Fail("%s", "is not an object");
    if (const char* repeated = RepeatedMemberName(entry))
        return reader.Fail("\"%s\" appears twice", repeated);
    if (!reader.Number("time", 0.0, 1.0e9, event.time, true))
        return false;
    // Equal times are allowed, and such entries keep their order in the list. The first entry is
    // compared with 0.
    if (event.time < previousTime)
    {
        error = "entry " + std::to_string(index) + ": time " + std::to_string(event.time) + " is before the previous entry's " + std::to_string(previousTime);
        return false;
    }
    std::string type;
    if (!reader.Text("type", type, true))
        return false;
    bool known = false;
    for (const NamedType& named : kEventTypes)
        if (type == named.name)
        {
            event.type = named.type;
            known = true;
        }
    if (!known)
        return reader.Fail("unknown type \"%s\"", type.c_str());

    switch (event.type)
    {
        case TimelineEventType::kTouch:
        {
            std::string phase;
            if (!reader.Text("phase", phase, true) || !reader.Integer("finger", 0, kTimelineMaxFingers - 1, event.finger, true))
                return false;
            bool knownPhase = false;
            for (const NamedPhase& named : kTouchPhases)
                if (phase == named.name)
                {
                    event.phase = named.phase;
                    knownPhase = true;
                }
            if (!knownPhase)
                return reader.Fail("unknown touch phase \"%s\"", phase.c_str());
            // Began and moved must say where the finger is. The other phases may leave the
            // position out, but one they do give is still checked for range.
            const bool located = event.phase == TimelineTouchPhase::kBegan || event.phase == TimelineTouchPhase::kMoved;
            return reader.Number("x", 0.0, kMaxTouchCoordinate, event.x, located) && reader.Number("y", 0.0, kMaxTouchCoordinate, event.y, located);
        }
        case TimelineEventType::kKey:
        {
            const bool hasInput = entry.HasMember("input");
            // Equal answers mean both members are there or neither is; exactly one must be.
            if (hasInput == entry.HasMember("code"))
                return reader.Fail("%s", hasInput ? "gives both \"input\" and \"code\"" : "gives neither \"input\" nor \"code\"");
            if (!hasInput)
            {
                if (entry.HasMember("modifiers"))
                    return reader.Fail("\"%s\" goes with \"input\", not \"code\"", "modifiers");
                // The lower bound of 1 keeps 0 free, which FollowKeyCode takes as "no code".
                return reader.Integer("code", 1, kTimelineMaxKeyCode, event.count, true) && reader.Boolean("pressed", event.pressed);
            }
            if (entry.HasMember("pressed"))
                return reader.Fail("\"%s\" goes with \"code\", not \"input\"", "pressed");
            if (!reader.Text("input", event.text, true) || !reader.Integer("modifiers", 0, 0xFFFFFF, event.modifiers, false))
                return false;
            // Text accepts an empty string, so emptiness is refused separately.
            return event.text.empty() ? reader.Fail("\"%s\" is empty", "input") : true;
        }
        case TimelineEventType::kAcceleration:
            return reader.Number("x", -kTimelineMaxAcceleration, kTimelineMaxAcceleration, event.x, true) &&
                   reader.Number("y", -kTimelineMaxAcceleration, kTimelineMaxAcceleration, event.y, true) &&
                   reader.Number("z", -kTimelineMaxAcceleration, kTimelineMaxAcceleration, event.z, true);
        case TimelineEventType::kPad:
        {
            if (!reader.Text("button", event.text, true) || !reader.Boolean("pressed", event.pressed))
                return false;
            // The place of the matching name becomes the button: "x" gives 2. The name itself
            // stays in the event's text.
            for (int button = 0; button <= int(TimelinePadButton::kPause); ++button)
                if (event.text == kPadButtonNames[button])
                {
                    event.count = button;
                    return true;
                }
            return reader.Fail("unknown pad button \"%s\"", event.text.c_str());
        }
        case TimelineEventType::kOpenURL:
            if (!reader.Text("url", event.text, true))
                return false;
            return event.text.empty() ? reader.Fail("\"%s\" is empty", "url") : true;
        case TimelineEventType::kScreens:
            return reader.Integer("count", 1, kTimelineMaxScreens, event.count, true);
        case TimelineEventType::kRotation:
            return reader.Integer("orientation", 1, 4, event.count, true);
        // The lifecycle types and the memory warning need nothing beyond time and type.
        default:
            return true;
    }
}
} // namespace

// On false the timeline is empty and the error says why; on true the error is left untouched.
// Earlier events in the timeline are discarded either way.
bool ParseInputTimeline(const char* text, size_t length, InputTimeline& timeline, std::string& error)
{
    timeline.events.clear();
    rapidjson::Document document;
    LimitedParse parse{text, length, {}};
    document.Populate(parse);
    // Tested before the general error, because stopping at the limit also leaves an error in the
    // result and would otherwise be reported as "not JSON".
    if (parse.tooDeep)
    {
        error = "nested deeper than " + std::to_string(kTimelineMaxNesting) + " levels at byte " + std::to_string(parse.result.Offset());
        return false;
    }
    if (parse.result.IsError())
    {
        error = std::string("not JSON: ") + rapidjson::GetParseError_En(parse.result.Code()) + " at byte " + std::to_string(parse.result.Offset());
        return false;
    }
    if (!document.IsObject())
    {
        error = "the timeline is not a JSON object";
        return false;
    }
    if (const char* repeated = RepeatedMemberName(document))
    {
        error = std::string("the timeline names \"") + repeated + "\" twice";
        return false;
    }
    const rapidjson::Value::ConstMemberIterator events = document.FindMember("events");
    if (events == document.MemberEnd() || !events->value.IsArray())
    {
        error = "the timeline has no \"events\" array";
        return false;
    }
    double previousTime = 0.0;
    TimelineState state;
    const rapidjson::Value& list = events->value;
    timeline.events.reserve(list.Size());
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        TimelineEvent event;
        // ReadEntry must run first: the Follow functions use the finger and the key code as array
        // indexes and trust the ranges it checked. Each of them passes over events of other types,
        // so one entry changes at most one of the three states.
        if (!ReadEntry(list[i], i, previousTime, event, error) || !FollowLifecycle(event, i, state.application, error) ||
            !FollowTouch(event, i, state.fingerDown, error) || !FollowKeyCode(event, i, state.keyDown, error))
        {
            // Drops the entries accepted so far, so a caller never gets the first part of a
            // refused timeline.
            timeline.events.clear();
            return false;
        }
        previousTime = event.time;
        timeline.events.push_back(std::move(event));
    }
    // An empty array is a valid timeline, and one may end with fingers or keys still down or the
    // application not active.
    return true;
}

bool LoadInputTimeline(const char* path, InputTimeline& timeline, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        // Returns before any parsing, so the timeline keeps what it held, whereas a text that
        // fails to parse leaves it empty.
        error = std::string("cannot open ") + path;
        return false;
    }
    // Read whole and in binary, so the byte positions in parse errors are positions in the file.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseInputTimeline(text.data(), text.size(), timeline, error);
}

// Gives one entry per call and moves past it, so a caller repeats the call until it returns null
// to get everything due at this time. Null means either that the next entry lies ahead or that the
// timeline has ended. The pointer leads into the timeline's own list and holds only while that
// list is unchanged.
const TimelineEvent* TimelineCursor::NextDue(double now)
{
    // The run's time is a sum of frame periods from a start that varies from run to run, so
    // an entry at a frame's own time (1.0 s at 30 frames a second) may come out a rounding
    // short of it or past it; within a microsecond it counts as reached, so that the same
    // timeline reaches the scripts in the same frames on every run.
    constexpr double kSameTime = 1e-6;
    // Finished is tested first, since after the last entry m_Next is no longer a valid index. With
    // now at 0.9999999, an entry at 1.0 is 0.0000001 s ahead and is given out; at 0.9999 it has to
    // wait.
    if (Finished() || m_Timeline->events[m_Next].time > now + kSameTime)
        return nullptr;
    return &m_Timeline->events[m_Next++];
}
