#pragma once
// The launcher's input timeline: a JSON file of what a user and the system do to the
// application while it runs, each entry at a time in seconds of the player's clock.
//
//   {"events": [
//     {"time": 0.5, "type": "touch", "phase": "began", "finger": 0, "x": 100, "y": 200},
//     {"time": 0.6, "type": "touch", "phase": "moved", "finger": 0, "x": 120, "y": 200},
//     {"time": 0.7, "type": "touch", "phase": "ended", "finger": 0},
//     {"time": 1.0, "type": "key", "input": "a", "modifiers": 0},
//     {"time": 1.2, "type": "key", "code": 303, "pressed": true},   (an engine key code)
//     {"time": 1.4, "type": "key", "code": 303, "pressed": false},
//     {"time": 1.0, "type": "acceleration", "x": 0, "y": -1, "z": 0},
//     {"time": 1.5, "type": "pad", "button": "a", "pressed": true},  (one extended pad)
//     {"time": 2.0, "type": "resignActive"}, {"time": 2.5, "type": "becomeActive"},
//     {"time": 3.0, "type": "background"}, {"time": 3.5, "type": "foreground"},
//     {"time": 4.0, "type": "memoryWarning"},
//     {"time": 4.5, "type": "openURL", "url": "nuvro://battle?id=3"},
//     {"time": 5.0, "type": "screens", "count": 2},
//     {"time": 5.5, "type": "rotation", "orientation": 3}
//   ]}
//
// Touch points are in the main view's points, from its top left as the screen shows it
// (in a landscape, the turned screen's). A key entry either names the input text of a
// hardware keyboard's command with its modifier flags, as the keyboard sends it (the key
// is released half a second after its last command), or presses and releases one engine
// key code of the keyboard (1 to 322), for keys no command stands for (right shift, the
// right-hand modifiers). Entries must come in time order; a value out of range or of the
// wrong kind, a name given twice in one entry, a key entry with both or neither of
// "input" and "code", a key code pressed while down or released while up,
// a touch that moves or ends a finger that is not down (or begins one that is) and a
// lifecycle change the device never sends (it resigns, then becomes active again or goes
// to the background; it comes to the foreground inactive) fail the whole file with a
// message naming the entry. The application is active when the timeline starts.

#include <cstddef>
#include <string>
#include <vector>

enum class TimelineEventType
{
    kTouch,
    kKey,
    kAcceleration,
    kPad,
    kResignActive,
    kBecomeActive,
    kBackground,
    kForeground,
    kMemoryWarning,
    kOpenURL,
    kScreens,
    kRotation,
};

enum class TimelineTouchPhase
{
    kBegan,
    kMoved,
    kStationary,
    kEnded,
    kCancelled,
};

// The buttons a timeline's pad entries name ("button": "a", "leftShoulder", "up", ...):
// the elements of an extended gamepad, and its pause button.
enum class TimelinePadButton
{
    kA,
    kB,
    kX,
    kY,
    kLeftShoulder,
    kRightShoulder,
    kLeftTrigger,
    kRightTrigger,
    kUp,
    kDown,
    kLeft,
    kRight,
    kLeftThumbstickButton,
    kRightThumbstickButton,
    kMenu,
    kOptions,
    kPause,
};

struct TimelineEvent
{
    double time = 0.0;
    TimelineEventType type = TimelineEventType::kMemoryWarning;
    TimelineTouchPhase phase = TimelineTouchPhase::kBegan;
    int finger = 0;
    // Touch point (x, y), acceleration (x, y, z) in g.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Key input, pad button name, URL.
    std::string text;
    int modifiers = 0;
    // A pad button or a key code pressed (else released).
    bool pressed = false;
    // Screen count, interface orientation (1 to 4), pad button (TimelinePadButton), the
    // engine key code of a key entry that gives one (0 for an entry of input text).
    int count = 0;
};

struct InputTimeline
{
    std::vector<TimelineEvent> events;
};

inline constexpr int kTimelineMaxFingers = 128;
inline constexpr double kTimelineMaxAcceleration = 16.0;
inline constexpr int kTimelineMaxScreens = 8;
// Key entries' codes are the keyboard's: the engine's codes below its mouse buttons.
inline constexpr int kTimelineMaxKeyCode = 322;
// Arrays and objects nest at most this deep; a timeline itself needs three levels.
inline constexpr int kTimelineMaxNesting = 32;

// False with a one-line message ("entry 3: ...", or what is wrong with the file).
bool ParseInputTimeline(const char* text, size_t length, InputTimeline& timeline, std::string& error);
bool LoadInputTimeline(const char* path, InputTimeline& timeline, std::string& error);

// Plays a timeline: the entries due by a time, each once, in order.
class TimelineCursor
{
public:
    explicit TimelineCursor(const InputTimeline& timeline) : m_Timeline(&timeline) {}
    // The next entry due at `now`, or null when none is.
    const TimelineEvent* NextDue(double now);
    bool Finished() const { return m_Next >= m_Timeline->events.size(); }

private:
    const InputTimeline* m_Timeline;
    size_t m_Next = 0;
};
