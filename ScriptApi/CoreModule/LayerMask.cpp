/*
 * Forwards the layer lookups to the engine and builds a bit mask from an array of layer names, one
 * bit for each layer found.
 */
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/Calls/CoreModule/LayerMaskCalls.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<LayerMaskCalls::LayerToName> s_LayerToName;
ScriptRuntime::ScriptCall<LayerMaskCalls::NameToLayer> s_NameToLayer;
} // namespace

Ref<System::String> LayerMask::LayerToName(int32_t layer) { return s_LayerToName(layer); }
int32_t LayerMask::NameToLayer(Ref<System::String> layerName) { return s_NameToLayer(layerName.Get()); }

int32_t LayerMask::GetMask(Ref<ScriptRuntime::Array<Ref<System::String>>> layerNames)
{
    if (layerNames == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("layerNames").Get());
    int32_t mask = 0;
    for (const Ref<System::String>& name : *layerNames)
    {
        const int32_t layer = NameToLayer(name);
        // A name that gives -1 adds nothing; without the test, -1 & 31 is 31 and would set the top
        // bit. Layers 0 and 5 give 1 | 32 = 33, and a repeated name changes nothing.
        if (layer != -1)
            mask |= int32_t(1u << (layer & 31));
    }
    return mask;
}
} // namespace NuvroEngine
