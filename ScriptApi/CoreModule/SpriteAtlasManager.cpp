/*
 * Keeps the delegates through which the engine and game code exchange sprite atlases, and forwards
 * the binding test and registration to the engine. The delegates live in one record per start of
 * the script runtime, reached through Statics() under a single mutex. RequestAtlas and
 * PostRegisteredAtlas take what they need under the lock and invoke it after releasing it, so
 * handlers can call back into this class. Register uses none of that state and goes straight to
 * the engine.
 */
#include "ScriptApi/CoreModule/SpriteAtlasManager.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteAtlasManagerCalls.h"

namespace NuvroEngine::U2D
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;

ScriptCall<SpriteAtlasCalls::CanBindTo> s_CanBindTo;
ScriptCall<SpriteAtlasManagerCalls::Register> s_Register;
} // namespace

bool SpriteAtlas::CanBindTo(Sprite* sprite)
{
    return s_CanBindTo(this, sprite);
}

namespace
{
// The class's statics, one record per start of the script runtime: a stop frees every
// script object, so the record of an earlier start still refers to freed objects and is
// retired untouched (kept reachable, never released) rather than reset.
struct AtlasManagerStatics
{
    // The 0 is only a placeholder: Statics() stores the real generation before the record becomes
    // reachable.
    uint64_t generation = 0;
    SpriteAtlasManager::RequestHandler atlasRequested;
    ScriptRuntime::Event<Ref<SpriteAtlas>> onAtlasRegistered;
    // Empty until the first request that finds a listener; RequestAtlas fills it.
    SpriteAtlasManager::RegisterCallback registerCallback;
    // The record of the start before, kept reachable.
    AtlasManagerStatics* retired = nullptr;
};

// Guards the record pointer and the fields of the current record. A std::mutex can't be locked
// twice by one thread, so no handler may run while it is held.
std::mutex s_AtlasStaticsLock;
AtlasManagerStatics* s_AtlasStatics = nullptr;

// The current start's record; the caller holds the lock.
AtlasManagerStatics& Statics()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // The first use creates the record, and so does the first use after a restart. If the record
    // says 1 and the runtime is now at 2, a fresh one with empty delegates takes its place, so
    // listeners of the earlier start are no longer seen.
    if (s_AtlasStatics == nullptr || s_AtlasStatics->generation != generation)
    {
        AtlasManagerStatics* fresh = new AtlasManagerStatics();
        fresh->generation = generation;
        // Must come before the pointer is replaced, otherwise the earlier record would become
        // unreachable. Restarts thus build a linked chain, newest first.
        fresh->retired = s_AtlasStatics;
        s_AtlasStatics = fresh;
    }
    return *s_AtlasStatics;
}
} // namespace

SpriteAtlasManager::RequestHandler SpriteAtlasManager::atlasRequested()
{
    std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
    // The return value is constructed before the lock is released, so a setter on another thread
    // can't change the delegate midway.
    return Statics().atlasRequested;
}

void SpriteAtlasManager::set_atlasRequested(const RequestHandler& handler)
{
    std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
    // Replaces the previous listener rather than adding to it. Setting an empty handler makes
    // RequestAtlas return false again.
    Statics().atlasRequested = handler;
}

void SpriteAtlasManager::add_onAtlasRegistered(const RegisterCallback& handler)
{
    std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
    Statics().onAtlasRegistered.Add(handler);
}

void SpriteAtlasManager::remove_onAtlasRegistered(const RegisterCallback& handler)
{
    std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
    Statics().onAtlasRegistered.Remove(handler);
}

// True means that a listener was called, not that it found or registered an atlas; it may keep the
// callback and use it later.
bool SpriteAtlasManager::RequestAtlas(Ref<System::String> tag)
{
    RequestHandler listener;
    RegisterCallback callback;
    {
        std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
        AtlasManagerStatics& statics = Statics();
        if (!statics.atlasRequested)
            return false;
        // Made once per runtime start, as a fresh record begins with an empty callback. Later
        // requests in that start reuse it.
        if (!statics.registerCallback)
            statics.registerCallback = RegisterCallback(&SpriteAtlasManager::Register);
        listener = statics.atlasRequested;
        callback = statics.registerCallback;
    }
    // Runs without the lock, because the listener is game code that may set another listener or
    // invoke the callback at once, which can lead the engine back into PostRegisteredAtlas and its
    // lock.
    listener(std::move(tag), callback);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(Ref<SpriteAtlas> spriteAtlas)
{
    ScriptRuntime::Event<Ref<SpriteAtlas>> handlers;
    {
        std::lock_guard<std::mutex> lock(s_AtlasStaticsLock);
        handlers = Statics().onAtlasRegistered;
    }
    // Invoked on the local object after the lock is released, so a handler may subscribe or
    // unsubscribe without blocking on the mutex.
    handlers.Invoke(std::move(spriteAtlas));
}

void SpriteAtlasManager::Register(Ref<SpriteAtlas> spriteAtlas)
{
    s_Register(spriteAtlas.Get());
}
} // namespace NuvroEngine::U2D

NUVRO_SCRIPT_CLASS(NuvroEngine::U2D::SpriteAtlas, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.U2D", "SpriteAtlas")
{
    c.Method("CanBindTo", &NuvroEngine::U2D::SpriteAtlas::CanBindTo);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::U2D::SpriteAtlasManager, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.U2D", "SpriteAtlasManager")
{
    // The three static methods are registered by name here; the accessors for the listener and the
    // event are not part of this table.
    c.Method("RequestAtlas", &NuvroEngine::U2D::SpriteAtlasManager::RequestAtlas);
    c.Method("PostRegisteredAtlas", &NuvroEngine::U2D::SpriteAtlasManager::PostRegisteredAtlas);
    c.Method("Register", &NuvroEngine::U2D::SpriteAtlasManager::Register);
}
