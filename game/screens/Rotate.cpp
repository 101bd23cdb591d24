/*
 * Adds each frame's turn to its own angle, begun from the object's rotation at start.
 */
#include "screens/Rotate.h"

#include "core/Runtime.h"

void Rotate::start() {
    angle = object().rotation;
    requestUpdates();
}

void Rotate::update() {
    angle.y += kDegreesPerSecond * float(runtime().clock().deltaTime());
    object().rotation = angle;
}
