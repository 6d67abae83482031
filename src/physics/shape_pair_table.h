// A table with one entry for each ordered pair of shape kinds, the body's
// kind first and the partner's second, built from the list of the pairs
// that meet; every other pair keeps the empty entry.
#ifndef QUORVEL_PHYSICS_SHAPE_PAIR_TABLE_H
#define QUORVEL_PHYSICS_SHAPE_PAIR_TABLE_H

#include <cstddef>

#include "math/rigid_body.h"

const int SHAPE_KINDS = SHAPE_MESH + 1;

template <typename Entry> struct ShapePairRow {
  int body;
  int partner;
  Entry entry;
};

template <typename Entry> struct ShapePairTable {
  Entry cell[SHAPE_KINDS][SHAPE_KINDS] = {};

  // A kind outside the enumeration meets nothing.
  Entry at(int body, int partner) const {
    if (body < 0 || body >= SHAPE_KINDS || partner < 0 || partner >= SHAPE_KINDS)
      return Entry{};
    return cell[body][partner];
  }
};

template <typename Entry, size_t N>
constexpr ShapePairTable<Entry> makeShapePairTable(const ShapePairRow<Entry> (&rows)[N]) {
  ShapePairTable<Entry> table{};
  for (size_t k = 0; k < N; k++)
    table.cell[rows[k].body][rows[k].partner] = rows[k].entry;
  return table;
}

#endif
