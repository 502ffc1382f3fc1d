/*
 * Builds one canvas, one canvas group and one canvas renderer, changes a setting or two on each
 * and stores every object twice, as a stream and as a type tree seed, in the folder of one fuzz
 * target.
 */
#include "Modules/UI/UIFuzzSeeds.h"

#include <cstdint>
#include <filesystem>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// The canvas target's first byte picks the byte order, the form and the class (see
// CanvasSerializationFuzz.cpp); the rest is the object as its writer stores it.
void WriteCanvasSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/UI", "CanvasSerializationFuzz");
    auto add = [&](const char* name, uint8_t mode, Object& object) { AddStoredObjectSeed(seeds, name, mode, object); };
    UI::Canvas* canvas = NewObject<UI::Canvas>();
    canvas->SetRenderMode(UI::kScreenSpaceCamera);
    canvas->SetAdditionalShaderChannels(UI::kCanvasShaderChannelNormal);
    // The mode rises by 2 from the stream to the type tree form and by 4 from class to class, so
    // it must stay in step with the object passed beside it.
    add("canvas-stream", 0, *canvas);
    add("canvas-type-tree", 2, *canvas);
    UI::CanvasGroup* group = NewObject<UI::CanvasGroup>();
    group->SetAlpha(0.5f);
    add("group-stream", 4, *group);
    add("group-type-tree", 6, *group);
    UI::CanvasRenderer* renderer = NewObject<UI::CanvasRenderer>();
    renderer->SetCullTransparentMesh(true);
    add("renderer-stream", 8, *renderer);
    add("renderer-type-tree", 10, *renderer);
    // The objects are created here and destroyed here, once both seeds of each are written.
    Object::DestroyPersistentAware(canvas);
    Object::DestroyPersistentAware(group);
    Object::DestroyPersistentAware(renderer);
}
}  // namespace

void WriteUIFuzzSeeds(const std::filesystem::path& root)
{
    WriteCanvasSeeds(root);
}
