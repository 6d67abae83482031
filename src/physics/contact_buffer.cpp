/*
 * Checks one contact, then stores it at the same index in every parallel array.
 */
#include "physics/contact_buffer.h"

#include <cmath>

bool ContactSink::append(Vector3 normal, Vector3 bodyPoint, Vector3 partnerPoint, float depth) {
  const float len = normal.length();
  // Written as !(len > 0) so NaN fails too; this drop leaves full unset, letting callers continue
  // with later contacts.
  if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(bodyPoint.lengthSquared()) ||
      !std::isfinite(partnerPoint.lengthSquared()))
    return false;
  const int e = buffer.count;
  if (e >= MAX_CONTACTS) {
    full = true;
    return false;
  }
  buffer.depth[e] = depth;
  buffer.normal[e] = normal;
  buffer.point[e] = (bodyPoint + partnerPoint) * 0.5f;
  buffer.bodyPoint[e] = bodyPoint;
  buffer.partnerPoint[e] = partnerPoint;
  buffer.kind[e] = kind;
  buffer.partner[e] = partner;
  buffer.count = e + 1;
  written++;
  return true;
}
