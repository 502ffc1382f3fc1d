#pragma once
// What the engine core asks of scripts through hooks that this layer installs while
// the script runtime is tied to the engine: native messages reach script behaviours
// as script values, the unused-asset collection walks the live script objects, the
// player's run-on-load methods are called (ScriptingRunOnLoadMethods.h), and a
// finished asynchronous operation calls its script wrapper's "InvokeCompletionEvent".

#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;
struct MessageValue;

namespace Scripting
{
// Installed by InstallRuntimeHooks and removed by RemoveRuntimeHooks.
void InstallEngineHooks();
void RemoveEngineHooks();

// A native message's argument as a script value: integers and floats boxed, text as a
// string of its bytes, arrays as object arrays of converted elements; any other kind,
// and anything nested deeper than kMaxMessageValueDepth levels, becomes null.
inline constexpr int kMaxMessageValueDepth = 10;
ScriptingObjectPtr ConvertMessageValue(const MessageValue& value);

// Calls the method with the argument on every script behaviour of the game object
// whose class has a method of that name; false when the object is not active in
// hierarchy or nothing received it. The script host installs the sender; without one
// nothing receives.
typedef bool (*ScriptingMessageSender)(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
void SetScriptingMessageSender(ScriptingMessageSender sender);
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
} // namespace Scripting
