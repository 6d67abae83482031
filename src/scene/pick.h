// Mouse picking of a widget's model: the ray through the point under the
// mouse, brought into model space, is tested against the model's bounding
// box and then against its faces.
#ifndef QUORVEL_SCENE_PICK_H
#define QUORVEL_SCENE_PICK_H

#include "math/matrix4.h"
#include "math/mesh_geometry.h"
#include "math/vector.h"
#include "scene/camera_light.h"

// Half the length of the picking segment, in world units.
const float PICK_HALF_LENGTH = 10000.0f;

// Slab test of the line through s and e against the box [boxMin, boxMax].
// An axis along which the line does not move constrains nothing when the
// line lies within the slab and rejects it otherwise, so rays parallel to
// a face never divide by zero.
bool lineCrossesBox(Vector3 boxMin, Vector3 boxMax, Vector3 s, Vector3 e);

// Whether the mouse ray through world point p, as seen from camera, hits
// the geometry placed by worldMatrix. An orthographic camera looks along
// its viewing axis through p; a perspective one from its position through
// p. Refreshes the geometry's world copies (identity) for the face test.
bool pickGeometry(MeshGeometry &geometry, const Matrix4 &worldMatrix, Vector3 p, const CameraBase &camera);

#endif
