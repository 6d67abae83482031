// RenderCore::chooseBumpTechnique: the techniques of the bump effects that
// exist, from the engine options, and the current bump effects; its first
// step, for B1 and B2, is also chooseLightMapTechnique.
#include "render/core/render_core.h"

#include <string>

namespace {

// The named technique when the device can run it, else (no name) the
// first one it can run. Valid techniques are walked from the start, so a
// name is matched itself, not taken as the place to search on from.
bool selectTechnique(GfxEffect *effect, const char *name) {
  GfxTechniqueDesc t;
  std::string after;
  while (effect->findNextValidTechnique(after.empty() ? nullptr : after.c_str(), &t) == GFX_OK) {
    if (!name || t.name == name)
      return effect->setTechnique(t.name.c_str()) == GFX_OK;
    after = t.name;
  }
  return false;
}

}  // namespace

bool RenderCore::chooseLightMapTechnique() {
  GfxEffect **bump = engineEffects.bump;
  if (!bump[BUMP_B1])
    return true;
  int fastDraw = getOption("Bump : fast draw");
  const char *name = getOption("Render Target") == 19 ? "T1"
                     : fastDraw == 1                  ? "T1"
                     : fastDraw == 2                  ? "T2"
                                                      : nullptr;
  for (GfxEffect *e : {bump[BUMP_B2], bump[BUMP_B1]})
    if (e && !selectTechnique(e, name))
      return false;
  currentBumpEffect = getOption("Bump : animated") != 0 ? bump[BUMP_B2] : bump[BUMP_B1];
  return true;
}

bool RenderCore::chooseBumpTechnique() {
  GfxEffect **bump = engineEffects.bump;
  bool renderTargetPass = getOption("Render Target") == 19;
  int fastDraw = getOption("Bump : fast draw");
  if (!chooseLightMapTechnique())
    return false;
  if (bump[BUMP_B3]) {
    int enhanced = getOption("Bump : enhanced value");
    std::string name;
    if (renderTargetPass)
      name = "T7";
    else if (fastDraw != 0)
      name = "T4";
    else if (enhanced != 0)
      name = "T" + std::to_string(enhanced);
    if (!selectTechnique(bump[BUMP_B3], name.empty() ? nullptr : name.c_str()))
      return false;
    secondBumpEffect = bump[BUMP_B3];
  }
  return true;
}
