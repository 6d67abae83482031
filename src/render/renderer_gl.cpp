// The renderer on the process's OpenGL platform. Kept apart from the rest
// of the renderer so that what uses the renderer on another platform (the
// tests, the fuzz targets) links neither SDL nor OpenGL through it.
#include "render/renderer.h"

#include "render/gfx/gl/gfx_gl_platform.h"

Renderer::Renderer() : Renderer(gfxOpenGlPlatform()) {}
