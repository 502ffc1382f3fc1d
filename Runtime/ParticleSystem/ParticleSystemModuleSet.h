#pragma once
// All 22 modules of one particle system, held by value. A module takes part in the
// simulation only while it is enabled. Members are built in declared order and destroyed
// in reverse; Reset and the serialized record visit them in ForEachModuleInRecordOrder's
// order, which puts the trail module behind the lights module.

#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/CustomDataModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/NoiseModule.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/TrailModule.h"
#include "Runtime/ParticleSystem/TriggerModule.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"

struct ParticleArrayRequests;

struct alignas(16) ParticleSystemModuleSet
{
    static constexpr int kModuleCount = 22;

    explicit ParticleSystemModuleSet(MemLabelId label);

    // Calls visit(name, module) for every module in record order.
    template<typename Visit>
    void ForEachModuleInRecordOrder(Visit&& visit)
    {
        visit("InitialModule", initial);
        visit("ShapeModule", shape);
        visit("EmissionModule", emission);
        visit("SizeModule", size);
        visit("RotationModule", rotation);
        visit("ColorModule", color);
        visit("UVModule", uv);
        visit("VelocityModule", velocity);
        visit("InheritVelocityModule", inheritVelocity);
        visit("ForceModule", force);
        visit("ExternalForcesModule", externalForces);
        visit("ClampVelocityModule", clampVelocity);
        visit("NoiseModule", noise);
        visit("SizeBySpeedModule", sizeBySpeed);
        visit("RotationBySpeedModule", rotationBySpeed);
        visit("ColorBySpeedModule", colorBySpeed);
        visit("CollisionModule", collision);
        visit("TriggerModule", trigger);
        visit("SubModule", sub);
        visit("LightsModule", lights);
        visit("TrailModule", trail);
        visit("CustomDataModule", customData);
    }

    // Every module's defaults, in record order.
    void Reset();

    // The optional particle arrays the enabled modules ask for. renderMesh says the
    // renderer draws meshes (which turn about an axis), noiseSets the renderer's two
    // requests for the noise arrays.
    void GatherArrayRequests(ParticleArrayRequests& requests, bool renderMesh, const bool noiseSets[2]) const;

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;
};
