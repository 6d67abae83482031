// The partner codes of contacts with the static world. A contact with a
// static mesh carries the face code item x MAX_ITEM_TRIANGLES + triangle
// as its partner; the contact response files planes and faces in one range
// of codes, the planes first (0 .. PLANE_CODES - 1), then each static
// item's block of MAX_ITEM_TRIANGLES face codes.
#ifndef QUORVEL_PHYSICS_PARTNER_CODE_H
#define QUORVEL_PHYSICS_PARTNER_CODE_H

#include "physics/contact_buffer.h"

// Triangles of one static item.
const int MAX_ITEM_TRIANGLES = 4096;
// Codes kept for the planes ahead of the static items' faces.
const int PLANE_CODES = 4096;

// The partner a contact with a triangle of a static item carries.
inline int faceCode(int item, int triangle) { return item * MAX_ITEM_TRIANGLES + triangle; }

// The code of contact c against the static world: a plane's own index, a
// face code after the planes'.
inline int partnerCode(const ContactBuffer &cb, int c) {
  return cb.kind[c] == CONTACT_PLANE ? cb.partner[c] : cb.partner[c] + PLANE_CODES;
}

inline bool isPlaneCode(int code) { return code < PLANE_CODES; }
// The static item of a code past the planes'.
inline int itemOfCode(int code) { return (code - PLANE_CODES) / MAX_ITEM_TRIANGLES; }

#endif
