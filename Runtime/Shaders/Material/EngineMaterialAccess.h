#pragma once
// The material access renderers fill render nodes through, on real materials: records
// are acquired from the Material objects the instance IDs name.

#include "Runtime/Shaders/MaterialAccess.h"

class EngineMaterialAccess : public MaterialAccess
{
public:
    SharedMaterialData* AcquireSharedData(int32_t materialID, int32_t& customRenderQueue) override;
    SharedMaterialData* TryAcquireSharedData(int32_t materialID, int32_t& customRenderQueue, bool& loaded) override;
    bool IsSharedDataReady(int32_t materialID, bool& loaded) override;
    SharedMaterialData* AcquireDefaultSharedData() override;
};

// The access the module installs when it registers.
EngineMaterialAccess& GetEngineMaterialAccess();
