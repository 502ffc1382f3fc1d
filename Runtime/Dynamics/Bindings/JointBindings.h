#pragma once
// The internal calls scripts reach the joints through: the connection, anchors, axis and
// break values of every joint, the hinge's limits and switches, the spring joint's spring.

void RegisterJointInternalCalls();
