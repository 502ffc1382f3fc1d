// Feeds arbitrary bytes to the director's stored form, as a scene stores it: any input
// must give a partial read, never a crash or an unbounded allocation. The first byte
// chooses: bit 0 swapped byte order; bit 1 the type-tree read against the current layout
// instead of the plain stream; bits 2 and 3, when 1 or 2, the checked read of that older
// stored version instead (the wrap mode under its former name in version 1, and the
// scene references of versions 1 and 2), whose layout is:
//   m_PlayableAsset (PPtr), m_InitialState (int32), m_ExtrapolationMode (version 1) or
//   m_WrapMode (version 2) (int32), m_SceneReferences (count, then per record an asset
//   PPtr and a count of game-object PPtrs), m_DirectorUpdateMode (int32), m_InitialTime
//   (double).

#include <cstddef>
#include <cstdint>

#include "Modules/Director/PlayableDirector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
void RegisterDirectorClasses()
{
    RegisterGameObjectClasses();
    RegisterPlayableDirectorClass();
}

void BuildOldStoredForm(TypeTree& tree, int version)
{
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "PlayableDirector", nullptr, 0);
    build.SetVersion(version);
    TypeTreeFields fields(build);
    int32_t value = 0;
    double time = 0;
    PPtr<Object> asset;
    PPtr<GameObject> gameObject;
    fields.Reference("m_PlayableAsset", asset);
    fields.Basic("m_InitialState", value);
    fields.Basic(version == 1 ? "m_ExtrapolationMode" : "m_WrapMode", value);
    build.BeginField("m_SceneReferences", "vector", nullptr, 0);
    build.BeginArray("Array", "Array", nullptr, 0);
    build.BeginField("data", "DirectorSceneReferences", nullptr, 0);
    fields.Reference("asset", asset);
    build.BeginField("sceneReferences", "vector", nullptr, 0);
    build.BeginArray("Array", "Array", nullptr, 0);
    fields.Reference("data", gameObject);
    build.EndArray();
    build.EndField();
    build.EndField();
    build.EndArray();
    build.EndField();
    fields.Basic("m_DirectorUpdateMode", value);
    fields.Basic("m_InitialTime", time);
    build.EndField();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterDirectorClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    PlayableDirector* director = NewObject<PlayableDirector>();
    director->ResetToDefaults();
    const int version = (mode >> 2) & 3;
    if (version == 1 || version == 2)
    {
        TypeTree tree;
        BuildOldStoredForm(tree, version);
        dynamic_array<uint8_t> bytes(data, data + size);
        ReadObjectChecked(*director, tree, bytes, (mode & 1) ? kSwapEndianess : 0);
    }
    else
        ReadFuzzInputIntoObject(*director, mode, data, size);
    director->CheckConsistency();
    StreamWriteTransfer writer;
    director->WriteToStream(writer);
    Object::DestroyPersistentAware(director);
    return 0;
}
