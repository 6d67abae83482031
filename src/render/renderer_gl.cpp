// The renderer on the process's OpenGL platform. Kept apart from the rest
// of the renderer so that what uses the renderer on another platform (the
// tests, the fuzz targets) links neither SDL nor OpenGL through it.
#include "render/core/render_core.h"

#include "render/gfx/gl/gfx_gl_platform.h"

RenderCore::RenderCore() : RenderCore(gfxOpenGlPlatform()) {}

std::unique_ptr<Renderer> createRenderer() { return std::unique_ptr<Renderer>(new RenderCore); }
