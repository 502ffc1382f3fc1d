#pragma once

class Transform;

// A transform whose tree's storage was cleared keeps the interests that systems set on its
// node, and its changes not yet collected, until a storage gives it a node again. When
// another transform takes its place on its game object while neither has a storage, this
// hands what `previous` kept to `successor`, joined with what `successor` kept itself, so
// the systems watching that place find it on the successor's next node.
void PassClearedNodeTo(const Transform& previous, const Transform& successor);
