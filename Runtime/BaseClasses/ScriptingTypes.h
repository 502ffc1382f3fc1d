#pragma once
// Opaque handles of the script runtime as the engine sees them. Light: include it
// wherever a script handle is stored.

#include <cstdint>

namespace ScriptRuntime
{
class Object;
class Class;
struct Method;
struct Field;
struct Type;
struct Image;
struct Domain;
struct ThreadRecord;
struct LivenessState;
}

typedef ScriptRuntime::Object* ScriptingObjectPtr;
typedef ScriptRuntime::Object* ScriptingStringPtr;
typedef ScriptRuntime::Object* ScriptingArrayPtr;
typedef ScriptRuntime::Object* ScriptingExceptionPtr;
typedef ScriptRuntime::Object* ScriptingSystemTypeObjectPtr;
typedef ScriptRuntime::Class* ScriptingClassPtr;
typedef const ScriptRuntime::Method* ScriptingMethodPtr;
typedef ScriptRuntime::Field* ScriptingFieldPtr;
typedef const ScriptRuntime::Type* ScriptingTypePtr;
typedef ScriptRuntime::Image* ScriptingImagePtr;
typedef ScriptRuntime::Domain* ScriptingDomainPtr;
typedef ScriptRuntime::ThreadRecord* ScriptingThreadPtr;
typedef ScriptRuntime::LivenessState* ScriptingLivenessState;
typedef char16_t ScriptingChar;
// A runtime handle as issued by the collector.
typedef uint32_t ScriptingGCHandle;
