/*
 * Turns a flat table of points into one triangle mesh of round tubes. buildLogoPolylines splits
 * the table at its terminators into a list of lines, and buildLogoTubes walks that list, drops
 * repeated points and sweeps a ring of vertices along each line. A closed line is joined back to
 * its first ring, while an open one gets a stepped cap at both ends. The sweeps share a
 * TubeBuilder, which appends to the mesh and stamps each face with the material set before the
 * sweep.
 */
#include "intro/logo_tubes.h"

#include <cmath>
#include <cstdio>

namespace {

const float PI = 3.14159265358979f;

float distance(Vector3 a, Vector3 b) {
  Vector3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Vector3 normalized(Vector3 v) {
  v.normalize();
  return v;
}

// Rows N, world z, T and the translation: a ring drawn in the frame's x-y
// plane lies across the direction T.
Matrix4 frameOf(Vector3 t, Vector3 at) {
  // N is T turned a quarter turn in the x-y plane: T (1, 0, 0) gives N (0, 1, 0). The logo's lines
  // lie in that plane, so N, z and T are at right angles and the ring stays round.
  Vector3 n = normalized(Vector3(-t.y, t.x, 0.0f));
  Matrix4 m;
  const Vector3 rows[4] = {n, Vector3(0.0f, 0.0f, 1.0f), t, at};
  for (int r = 0; r < 4; r++) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

bool closedEnds(const LogoPolyline &line) {
  return line.points.count > 1 &&
         distance(line.points.firstNode->value, line.points.last->value) < LOGO_POINT_EPSILON;
}

// Drops every point closer than the epsilon to the point kept before it.
std::vector<Vector3> cleanedPoints(const LogoPolyline &line) {
  // Each point is measured against the last one kept, not the last one read, so a run of tiny
  // steps still yields a point once it has moved far enough.
  std::vector<Vector3> kept;
  for (auto *n = line.points.firstNode; n; n = n->next)
    if (kept.empty() || distance(n->value, kept.back()) >= LOGO_POINT_EPSILON)
      kept.push_back(n->value);
  return kept;
}

// The mesh being swept, with the room it was made with.
class TubeBuilder {
public:
  TubeBuilder(MeshGeometry *mesh, int sides) : mesh(mesh), n(sides) {}

  int vertex(Vector3 p) {
    if (mesh->vertexCount >= LOGO_TUBE_CAPACITY)
      return full();
    mesh->vertices[mesh->vertexCount].position = p;
    return mesh->vertexCount++;
  }

  // n vertices of radius rho in the frame; the index of the first.
  int ring(float rho, const Matrix4 &frame) {
    int first = mesh->vertexCount;
    for (int i = 0; i < n; i++) {
      // Vertex 0 lies on the frame's N axis in each ring, which lets join pair vertices by number.
      // The angle stops one step short of a full turn, so no vertex is doubled.
      float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(n);
      vertex(Vector3(rho * std::cos(a), rho * std::sin(a), 0.0f) * frame);
    }
    return first;
  }

  void face(int a, int b, int c) {
    if (mesh->faceCount >= LOGO_TUBE_CAPACITY) {
      full();
      return;
    }
    MeshFace &f = mesh->faces[mesh->faceCount++];
    f.index[0] = a;
    f.index[1] = b;
    f.index[2] = c;
    f.material = material;
  }

  // Each side between two rings becomes two triangles. With 8 sides, i = 7 wraps to j = 0 and
  // closes the tube's wall.
  void join(int a, int b) {
    for (int i = 0; i < n; i++) {
      int j = (i + 1) % n;
      face(a + i, b + i, b + j);
      face(a + i, b + j, a + j);
    }
  }

  MeshGeometry *mesh;
  int n;
  int material = 0;

private:
  bool reported = false;
  int full() {
    if (!reported)
      std::fprintf(stderr, "Logo tubes: more than %d vertices or faces, the rest is left out\n",
                   LOGO_TUBE_CAPACITY);
    reported = true;
    return 0;
  }
};

// The points come by value because the last is removed here. The pentagon's six points become five
// rings.
void sweepClosed(TubeBuilder &b, std::vector<Vector3> p, float rho) {
  p.pop_back();  // the repetition of the first point
  int m = static_cast<int>(p.size());
  int first = -1, previous = -1;
  for (int h = 0; h < m; h++) {
    // Neighbours wrap around: with five points, the ring at point 0 is set between points 4 and 1.
    Matrix4 frame = logoJointFrame(p[(h + m - 1) % m], p[h], p[(h + 1) % m]);
    int ring = b.ring(rho, frame);
    if (h > 0)
      b.join(previous, ring);
    else
      first = ring;
    previous = ring;
  }
  b.join(previous, first);
}

void sweepOpen(TubeBuilder &b, const std::vector<Vector3> &p, float r) {
  int last = static_cast<int>(p.size()) - 1;
  Vector3 t0 = normalized(p[1] - p[0]);
  int previous = -1;
  for (int u = 3; u >= 1; u--) {
    float angle = static_cast<float>(u) * PI / 8.0f;
    Vector3 centre = p[0] - t0 * (r * std::sin(angle));
    Matrix4 frame = logoEndFrame(p[0], p[1], centre);
    if (u == 3) {
      int tip = b.vertex(centre);
      int ring = b.ring(r * std::cos(angle), frame);
      for (int i = 0; i < b.n; i++)
        b.face(tip, ring + i, ring + (i + 1) % b.n);
      previous = ring;
    } else {
      int ring = b.ring(r * std::cos(angle), frame);
      b.join(previous, ring);
      previous = ring;
    }
  }
  // The full-radius rings. The ends have one neighbour and stand square to their segment; points
  // between are set across the bend.
  for (int h = 0; h <= last; h++) {
    Matrix4 frame = h == 0     ? logoEndFrame(p[0], p[1], p[0])
                    : h < last ? logoJointFrame(p[h - 1], p[h], p[h + 1])
                               : logoEndFrame(p[last - 1], p[last], p[last]);
    int ring = b.ring(r, frame);
    b.join(previous, ring);
    previous = ring;
  }
  Vector3 t1 = normalized(p[last] - p[last - 1]);
  for (int u = 1; u <= 3; u++) {
    float angle = static_cast<float>(u) * PI / 8.0f;
    Vector3 centre = p[last] + t1 * (r * std::sin(angle));
    int ring = b.ring(r * std::cos(angle), logoEndFrame(p[last - 1], p[last], centre));
    b.join(previous, ring);
    previous = ring;
  }
  // The end vertex belongs to no face: the closing fan starts from the
  // ring's last vertex (two of its faces are degenerate).
  b.vertex(p[last] + t1 * r);
  // The ring vertices are taken in the opposite order to the starting fan, because this cap faces
  // the other way.
  for (int i = 0; i < b.n; i++)
    b.face(previous + b.n - 1, previous + (i + 1) % b.n, previous + i);
}

}  // namespace

void buildLogoPolylines(LogoPolylines *lines, const std::vector<float> &table) {
  bool open = false;  // a polyline has been started and not yet ended
  // An incomplete triple at the end of the table is ignored.
  for (size_t i = 0; i + 2 < table.size(); i += 3) {
    Vector3 p(table[i], table[i + 1], table[i + 2]);
    if (p.z < -0.5f) {
      if (!open)
        break;  // the second terminator in a row
      open = false;
      continue;
    }
    // A polyline is made when its first point arrives, so a terminator never leaves an empty one
    // behind.
    if (!open) {
      lines->appendNew();
      open = true;
    }
    lines->last->value.points.append(p);
  }
  for (auto *n = lines->firstNode; n; n = n->next)
    n->value.closed = closedEnds(n->value) ? 1 : 0;
}

Matrix4 logoJointFrame(Vector3 a, Vector3 b, Vector3 c) {
  // The ring at a bend faces halfway between the two segments: directions (1, 0, 0) and (0, 1, 0)
  // give about (0.71, 0.71, 0). Exactly opposite segments would cancel out and leave no direction.
  Vector3 in = normalized(b - a), out = normalized(c - b);
  return frameOf(normalized((in + out) / 2.0f), b);
}

Matrix4 logoEndFrame(Vector3 a, Vector3 b, Vector3 q) { return frameOf(normalized(b - a), q); }

MeshGeometry *buildLogoTubes(LogoPolylines *lines, int sides, float radius) {
  MeshGeometry *mesh = new MeshGeometry();
  mesh->allocate(LOGO_TUBE_CAPACITY, LOGO_TUBE_CAPACITY);
  mesh->vertexCount = 0;
  mesh->faceCount = 0;
  TubeBuilder builder(mesh, sides);
  // k counts each polyline, even one too short to sweep, whereas closedNumber advances when a
  // closed one is swept.
  int closedNumber = 1, k = 1;
  for (auto *n = lines->firstNode; n; n = n->next, k++) {
    // Worked out again from the points, so the result does not depend on a flag set by the caller.
    n->value.closed = closedEnds(n->value) ? 1 : 0;
    std::vector<Vector3> points = cleanedPoints(n->value);
    if (n->value.closed && points.size() >= 3) {
      builder.material = closedNumber;
      sweepClosed(builder, points, closedNumber == 1 ? radius * 0.5f : radius * 0.7f);
      closedNumber++;
    } else if (!n->value.closed && points.size() >= 2) {
      // In the logo's own table the strokes are polylines 2 to 5 and the arcs 6 to 8, so
      // reordering that table changes the materials.
      builder.material = k < 6 ? 0 : 2;
      sweepOpen(builder, points, radius);
    }
  }
  mesh->linkFaceVertices();
  mesh->computeNormals(-1);
  lines->clear();
  return mesh;
}
