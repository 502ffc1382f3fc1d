#pragma once
// The script sprite atlases and the meeting point of the engine's sprite atlas manager
// with game code. When sprites need an atlas that is not loaded, the engine asks scripts
// for it by tag (RequestAtlas); a listener on atlasRequested loads the atlas and hands it
// to the callback it was given, which registers it with the engine; the engine then
// announces every registered atlas (onAtlasRegistered).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Sprite.h"

namespace NuvroEngine
{
namespace U2D
{
class SpriteAtlas : public Object
{
public:
    // Whether the sprite is packed in this atlas.
    bool CanBindTo(Sprite* sprite);
};

class SpriteAtlasManager : public ScriptRuntime::Object
{
public:
    using RegisterCallback = ScriptRuntime::Delegate<void(Ref<SpriteAtlas>)>;
    using RequestHandler = ScriptRuntime::Delegate<void(Ref<System::String>, RegisterCallback)>;

    // The game's listener for atlas requests; none at first, and none again after the
    // script runtime restarts.
    static RequestHandler atlasRequested();
    static void set_atlasRequested(const RequestHandler& handler);

    // Safe against subscribers on other threads.
    static void add_onAtlasRegistered(const RegisterCallback& handler);
    static void remove_onAtlasRegistered(const RegisterCallback& handler);

    // Called by the engine: false when nobody listens; otherwise the listener is handed
    // the tag and the register callback (made once, then kept).
    static bool RequestAtlas(Ref<System::String> tag);
    // Called by the engine after it registered an atlas.
    static void PostRegisteredAtlas(Ref<SpriteAtlas> spriteAtlas);
    // Registers the atlas with the engine (a null one as instance ID 0, which it ignores).
    static void Register(Ref<SpriteAtlas> spriteAtlas);
};
} // namespace U2D
} // namespace NuvroEngine
