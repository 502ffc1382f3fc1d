#pragma once
// What other subsystems (the script calls of line and trail renderers) reach of those
// renderers without linking them: the renderer's own reference to its shared line
// parameters and, for a trail, the lifetime of its points. Whoever writes through the
// reference makes the parameters private first (MakeLineParametersWritable). The
// renderers install the queries when they register; until then no object is a line or
// trail renderer.

#include "Runtime/Graphics/SharedLineParameters.h"

class Object;

struct LineRendererFields
{
    // The renderer holds one reference to the record behind it.
    SharedLineParameters** parameters = nullptr;
    // Seconds a trail point lives; null for a line renderer.
    float* trailTime = nullptr;
};

// False when the object is no renderer of the query's kind.
typedef bool (*LineRendererQuery)(Object& object, LineRendererFields& fields);

struct LineRendererQueries
{
    LineRendererQuery line = nullptr;
    LineRendererQuery trail = nullptr;
};

inline LineRendererQueries& LineRendererQueriesSlot()
{
    static LineRendererQueries queries;
    return queries;
}

inline void SetLineRendererQueries(const LineRendererQueries& queries) { LineRendererQueriesSlot() = queries; }

inline bool QueryLineRenderer(Object& object, LineRendererFields& fields)
{
    LineRendererQuery query = LineRendererQueriesSlot().line;
    return query != nullptr && query(object, fields);
}

inline bool QueryTrailRenderer(Object& object, LineRendererFields& fields)
{
    LineRendererQuery query = LineRendererQueriesSlot().trail;
    return query != nullptr && query(object, fields);
}
