// The contacts of the body being processed, as a structure of arrays, and
// the sink through which the shape-pair routines append to it.
#ifndef QUORVEL_PHYSICS_CONTACT_BUFFER_H
#define QUORVEL_PHYSICS_CONTACT_BUFFER_H

#include "math/vector.h"

const int MAX_CONTACTS = 4096;

enum ContactKind { CONTACT_PLANE = 1, CONTACT_BODY = 2, CONTACT_MESH = 3 };

// Contacts of the body being processed, as a structure of arrays.
struct ContactBuffer {
  float depth[MAX_CONTACTS];
  Vector3 normal[MAX_CONTACTS];
  Vector3 point[MAX_CONTACTS];
  Vector3 bodyPoint[MAX_CONTACTS];
  Vector3 partnerPoint[MAX_CONTACTS];
  int kind[MAX_CONTACTS];
  int partner[MAX_CONTACTS];
  int count = 0;
};

// Where a shape-pair routine puts its contacts: the buffer, the kind and
// partner code every contact gets, and whether the routine only tests
// (write false). A full buffer drops further contacts, and a contact whose
// normal is not a finite non-zero vector is dropped too, so that no
// routine can hand the solver a direction it cannot use.
struct ContactSink {
  ContactBuffer &buffer;
  int partner;
  bool write;
  int kind = CONTACT_BODY;
  bool full = false;
  int written = 0;

  ContactSink(ContactBuffer &b, int partnerCode, bool writeContacts)
      : buffer(b), partner(partnerCode), write(writeContacts) {}

  // One contact at bodyPoint (on the body) and partnerPoint (on the
  // partner); its point is their midpoint. Returns false when dropped.
  bool append(Vector3 normal, Vector3 bodyPoint, Vector3 partnerPoint, float depth = 0.0f);
  bool append(Vector3 normal, Vector3 point) { return append(normal, point, point); }
};

#endif
