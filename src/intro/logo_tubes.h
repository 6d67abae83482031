// The start-up logo as tubes: a table of points read into polylines, and a
// ring of vertices swept along each polyline into one triangle mesh with
// rounded starts, closed ends and a material per group of strokes
// (0 the strokes, 1 the pentagon, 2 the circle arcs).
#ifndef QUORVEL_INTRO_LOGO_TUBES_H
#define QUORVEL_INTRO_LOGO_TUBES_H

#include "math/indexed_list.h"
#include "math/matrix4.h"
#include "math/mesh_geometry.h"
#include "math/vector.h"

#include <cstdint>
#include <vector>

struct LogoPolyline {
  IndexedList<Vector3> points;
  uint8_t closed = 0;
};
typedef IndexedList<LogoPolyline> LogoPolylines;

// Room the tube mesh is made with.
constexpr int LOGO_TUBE_CAPACITY = 30000;
// Points closer than this are one point; a polyline whose ends are closer
// is closed.
constexpr float LOGO_POINT_EPSILON = 0.00001f;

// The logo's point table: (x, y, z) triples, a triple with z below -0.5
// ends a polyline and two in a row end the table.
const std::vector<float> &logoPointTable();

// Appends the table's polylines (up to its double terminator or its end)
// and marks the closed ones.
void buildLogoPolylines(LogoPolylines *lines, const std::vector<float> &table);

// The ring frames, rows x axis, y axis, z axis, translation: at b between
// a and c, and for the direction a to b placed at q.
Matrix4 logoJointFrame(Vector3 a, Vector3 b, Vector3 c);
Matrix4 logoEndFrame(Vector3 a, Vector3 b, Vector3 q);

// Sweeps rings of `sides` vertices and the given radius along every
// polyline, consuming them; a new mesh the caller owns.
MeshGeometry *buildLogoTubes(LogoPolylines *lines, int sides, float radius);

#endif
