/*
 * Drives a loose piece through two independent activities that share only the generator of random
 * numbers. Start takes the body and the mesh, sizes the per-vertex arrays and launches PushLoop,
 * which runs on its own wait. A collision goes to TakeColourOf, which settles the target,
 * snapshots the mesh's present colours with a start time and a duration per vertex, and raises
 * Fading. Update then blends from that snapshot on each frame and lowers Fading once no vertex
 * differs from the target.
 */
#include "Game/AbilityEffects/DebrisPiece.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
using NuvroEngine::Color;
using ScriptRuntime::Ref;

namespace
{
constexpr Color kDebrisWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kDebrisBlack{0.0f, 0.0f, 0.0f, 1.0f};

// -1 above a half, else +1.
float DebrisSign(float draw)
{
    return draw > 0.5f ? -1.0f : 1.0f;
}

// Compares exactly, without a tolerance. The end of the fade depends on this, and it works because
// Update gives finished vertices the target itself.
bool SameColour(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

void DebrisPiece::Start()
{
    Body = GetComponent<NuvroEngine::Rigidbody>();
    if (Ref<NuvroEngine::MeshFilter> filter = GetComponent<NuvroEngine::MeshFilter>())
        PieceMesh = filter->mesh();
    // Without a mesh the count is 0 and the arrays are empty, but the pushes still run.
    const int32_t vertices = PieceMesh != nullptr ? PieceMesh->vertexCount() : 0;
    StartColours = ScriptRuntime::NewArray<Color>(vertices);
    StartTimes = ScriptRuntime::NewArray<float>(vertices);
    FadeDurations = ScriptRuntime::NewArray<float>(vertices);
    // Drawn once and reused for every push, so a piece keeps one rhythm: a PushDelay of 1 and a
    // draw of 0.5 give 3 seconds between pushes.
    PushWait = ScriptRuntime::New<NuvroEngine::WaitForSeconds>(PushDelay + 4.0f * NuvroEngine::Random::value());
    TargetColour = kDebrisWhite;
    Fading = false;
    if (PieceMesh != nullptr)
    {
        Ref<ScriptRuntime::Array<Color>> white = ScriptRuntime::NewArray<Color>(vertices);
        for (int32_t i = 0; i < vertices; ++i)
            (*white)[i] = kDebrisWhite;
        PieceMesh->set_colors(white);
    }
    StartCoroutine(PushLoop());
}

ScriptRuntime::IEnumerator DebrisPiece::PushLoop()
{
    for (;;)
    {
        float r[9];
        // The nine draws are taken even without a body, so a push advances the shared random
        // stream by the same amount either way.
        for (float& draw : r)
            draw = NuvroEngine::Random::value();
        if (Body != nullptr)
        {
            // The sideways force has a random sign and the vertical one is also cut to a quarter:
            // with a PushForce of 10, draws of 0.8 and 0.7 give -8 sideways, and the same draws
            // give -2 vertically.
            Body->AddForce(PushForce * r[0] * DebrisSign(r[1]), PushForce * r[2] * DebrisSign(r[3]) * 0.25f, 0.0f, NuvroEngine::ForceMode::Force);
            // The middle component has no random sign, so the piece is spun about y in one
            // direction only. VelocityChange ignores the body's mass, unlike the force above.
            Body->AddTorque(PushTorque * r[4] * DebrisSign(r[5]), PushTorque * r[6], PushTorque * r[7] * DebrisSign(r[8]), NuvroEngine::ForceMode::VelocityChange);
        }
        co_yield PushWait;
    }
}

void DebrisPiece::OnCollisionEnter(Ref<NuvroEngine::Collision> collision)
{
    TakeColourOf(collision->gameObject());
}

void DebrisPiece::TakeColourOf(Ref<NuvroEngine::GameObject> hit)
{
    bool found = false;
    if (hit != nullptr)
        if (Ref<NuvroEngine::Renderer> renderer = hit->GetComponent<NuvroEngine::Renderer>())
            if (Ref<NuvroEngine::Material> material = renderer->sharedMaterial())
            {
                Ref<System::String> property = System::String::New(kColourProperty);
                if (material->HasProperty(property))
                {
                    const Color colour = material->GetColor(property);
                    // Alpha counts too: only opaque black is refused, while a black with another
                    // alpha is taken as the target.
                    if (!SameColour(colour, kDebrisBlack))
                    {
                        TargetColour = colour;
                        found = true;
                    }
                }
            }
    if (!found)
    {
        const float red = NuvroEngine::Random::value();
        const float green = NuvroEngine::Random::value();
        const float blue = NuvroEngine::Random::value();
        TargetColour = Color{red, green, blue, 1.0f};
    }
    if (PieceMesh == nullptr)
        return;
    // During a fade these are the half-blended colours, so a new hit carries on from what is
    // displayed without a jump.
    Ref<ScriptRuntime::Array<Color>> current = PieceMesh->colors();
    const float now = NuvroEngine::Time::time();
    // The arrays keep the length set in Start; a vertex for which the mesh returns no colour
    // starts from white.
    for (int32_t i = 0; i < StartColours->Length(); ++i)
    {
        (*StartColours)[i] = i < current->Length() ? (*current)[i] : kDebrisWhite;
        (*StartTimes)[i] = now;
        (*FadeDurations)[i] = NuvroEngine::Random::Range(0.35f, 1.0f);
    }
    Fading = true;
}

void DebrisPiece::Update()
{
    if (!Fading || PieceMesh == nullptr)
        return;
    const float now = NuvroEngine::Time::time();
    const int32_t vertices = StartColours->Length();
    Ref<ScriptRuntime::Array<Color>> colours = ScriptRuntime::NewArray<Color>(vertices);
    bool differs = false;
    for (int32_t i = 0; i < vertices; ++i)
    {
        // A vertex hit at 10.0 with a duration of 0.5 is at 0.4 when the time is 10.2.
        // TakeColourOf draws durations of at least 0.35 before it raises Fading, so the divisor is
        // not 0.
        const float t = (now - (*StartTimes)[i]) / (*FadeDurations)[i];
        // A finished vertex takes the target itself, so that the fade ends even where the
        // interpolation at 1 misses it by a rounding step.
        const Color colour = t >= 1.0f ? TargetColour : Color::Lerp((*StartColours)[i], TargetColour, t);
        (*colours)[i] = colour;
        // One vertex short of the target keeps the whole fade running, so the slowest vertex
        // decides when it ends.
        differs = differs || !SameColour(colour, TargetColour);
    }
    PieceMesh->set_colors(colours);
    Fading = differs;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DebrisPiece, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DebrisPiece")
{
    using Game::AbilityEffects::DebrisPiece;
    c.Field("PushForce", &DebrisPiece::PushForce);
    c.Field("PushTorque", &DebrisPiece::PushTorque);
    c.Field("PushDelay", &DebrisPiece::PushDelay);
    c.Field("Body", &DebrisPiece::Body);
    c.Field("PieceMesh", &DebrisPiece::PieceMesh);
    c.Field("StartColours", &DebrisPiece::StartColours);
    c.Field("StartTimes", &DebrisPiece::StartTimes);
    c.Field("FadeDurations", &DebrisPiece::FadeDurations);
    c.Field("TargetColour", &DebrisPiece::TargetColour);
    c.Field("Fading", &DebrisPiece::Fading);
    c.Field("PushWait", &DebrisPiece::PushWait);
    c.Method("Start", &DebrisPiece::Start);
    c.Method("Update", &DebrisPiece::Update);
    c.Method("OnCollisionEnter", &DebrisPiece::OnCollisionEnter);
}
