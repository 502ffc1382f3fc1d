#include "ScriptApi/CoreModule/SpriteAtlasManager.h"

#include <utility>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::U2D
{
namespace
{
using ScriptRuntime::InternalCall;
using ObjectPointer = ScriptRuntime::Object*;

InternalCall<bool(ObjectPointer, ObjectPointer)> s_CanBindTo("NuvroEngine.U2D.SpriteAtlas::CanBindTo(NuvroEngine.Sprite)");
InternalCall<void(ObjectPointer)> s_Register("NuvroEngine.U2D.SpriteAtlasManager::Register(NuvroEngine.U2D.SpriteAtlas)");
} // namespace

SpriteAtlasManager::RequestHandler SpriteAtlasManager::atlasRequested;
ScriptRuntime::Event<Ref<SpriteAtlas>> SpriteAtlasManager::s_OnAtlasRegistered;
SpriteAtlasManager::RegisterCallback SpriteAtlasManager::s_RegisterCallback;
std::mutex SpriteAtlasManager::s_EventLock;

bool SpriteAtlas::CanBindTo(Sprite* sprite)
{
    return s_CanBindTo(this, sprite);
}

void SpriteAtlasManager::add_onAtlasRegistered(const RegisterCallback& handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    s_OnAtlasRegistered.Add(handler);
}

void SpriteAtlasManager::remove_onAtlasRegistered(const RegisterCallback& handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    s_OnAtlasRegistered.Remove(handler);
}

bool SpriteAtlasManager::RequestAtlas(Ref<System::String> tag)
{
    if (!atlasRequested)
        return false;
    if (!s_RegisterCallback)
        s_RegisterCallback = RegisterCallback(&SpriteAtlasManager::Register);
    atlasRequested(std::move(tag), s_RegisterCallback);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(Ref<SpriteAtlas> spriteAtlas)
{
    ScriptRuntime::Event<Ref<SpriteAtlas>> handlers;
    {
        std::lock_guard<std::mutex> lock(s_EventLock);
        handlers = s_OnAtlasRegistered;
    }
    handlers.Invoke(std::move(spriteAtlas));
}

void SpriteAtlasManager::Register(Ref<SpriteAtlas> spriteAtlas)
{
    s_Register(spriteAtlas.Get());
}

void SpriteAtlasManager::ResetStatics()
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    atlasRequested = nullptr;
    s_OnAtlasRegistered.Clear();
    s_RegisterCallback = nullptr;
}
} // namespace NuvroEngine::U2D

NUVRO_SCRIPT_CLASS(NuvroEngine::Sprite, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Sprite") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::U2D::SpriteAtlas, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.U2D", "SpriteAtlas")
{
    c.Method("CanBindTo", &NuvroEngine::U2D::SpriteAtlas::CanBindTo);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::U2D::SpriteAtlasManager, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.U2D", "SpriteAtlasManager")
{
    c.Method("RequestAtlas", &NuvroEngine::U2D::SpriteAtlasManager::RequestAtlas);
    c.Method("PostRegisteredAtlas", &NuvroEngine::U2D::SpriteAtlasManager::PostRegisteredAtlas);
    c.Method("Register", &NuvroEngine::U2D::SpriteAtlasManager::Register);
}
