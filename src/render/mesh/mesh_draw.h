// Which way RenderCore::drawCurrentMesh draws a mesh, as a value of its own so
// that the choice can be read without drawing.
#ifndef QUORVEL_RENDER_MESH_MESH_DRAW_H
#define QUORVEL_RENDER_MESH_MESH_DRAW_H

class RenderCore;
class RenderMesh;

enum MeshDrawPathKind {
  MESH_PATH_NONE = 0,       // nothing is drawn (no buffers, missing render target)
  MESH_PATH_FIXED,          // fixed function
  MESH_PATH_OWN_EFFECT,     // the mesh's own effect (or the override mesh's)
  MESH_PATH_MULTI,          // M1..M4: two textures
  MESH_PATH_ENV,            // E1, E2: environment mapping
  MESH_PATH_SHADOW_VOLUME,  // S1..S10: the stencil shadow volume
  MESH_PATH_GROUPS,         // the bump byte is set: group by group, layer by layer
};

struct MeshDrawPath {
  MeshDrawPathKind kind = MESH_PATH_NONE;
  int effect = -1;        // index in its family: M 0..3, E 0..1, S 0..9
  int linkedEffect = -1;  // S index drawing the linked mesh, -1: not drawn
};

MeshDrawPath chooseMeshDrawPath(RenderCore &renderer, const RenderMesh &mesh);

#endif
