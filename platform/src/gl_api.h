// The OpenGL entry points the display device calls, loaded through SDL once
// its context is current, and the checks a context must pass.
#pragma once

// Prototypes only give the table its types; nothing links against them.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL_opengl.h>

#include <string>

namespace platform_internal {

// Every entry point the display uses; extend the list to use more.
#define KORVALE_GL_FUNCTIONS(X)                                                                              \
    X(glGetString) X(glGetStringi) X(glGetIntegerv) X(glGetError) X(glEnable) X(glDisable) X(glFinish)     \
    X(glClipControl) X(glClearColor) X(glClearDepth) X(glClear) X(glScissor) X(glViewport) X(glDepthRange) \
    X(glDepthFunc) X(glReadPixels) X(glPixelStorei) X(glGenTextures) X(glDeleteTextures) X(glBindTexture)  \
    X(glTexImage2D) X(glTexSubImage2D) X(glTexParameteri) X(glGenFramebuffers) X(glDeleteFramebuffers)     \
    X(glBindFramebuffer) X(glFramebufferTexture2D) X(glFramebufferRenderbuffer) X(glCheckFramebufferStatus) \
    X(glGenRenderbuffers) X(glDeleteRenderbuffers) X(glBindRenderbuffer) X(glRenderbufferStorage)          \
    X(glBlitFramebuffer) X(glGenSamplers) X(glDeleteSamplers) X(glDrawElementsBaseVertex)                  \
    X(glMatrixMode) X(glLoadMatrixf) X(glMultMatrixf) X(glLoadIdentity) X(glEnableClientState)               \
    X(glDisableClientState) X(glVertexPointer) X(glNormalPointer) X(glColorPointer) X(glTexCoordPointer)     \
    X(glFogCoordPointer) X(glClientActiveTexture) X(glActiveTexture) X(glDrawArrays) X(glTexEnvi)          \
    X(glTexEnvfv) X(glLightfv) X(glLightModelfv) X(glLightModeli) X(glMaterialfv) X(glColorMaterial)        \
    X(glNormal3f) X(glColor4f) X(glMultiTexCoord2f) X(glFogi) X(glFogf) X(glFogfv) X(glHint) X(glAlphaFunc)   \
    X(glBlendFunc) X(glDepthMask) X(glColorMask) X(glStencilMask) X(glCullFace) X(glFrontFace)               \
    X(glPolygonMode) X(glShadeModel) X(glTexGeni) X(glTexGenfv) X(glBindSampler) X(glSamplerParameteri)      \
    X(glSamplerParameterf) X(glSamplerParameterfv) X(glClearStencil) X(glLightf) X(glPushMatrix) X(glPopMatrix) X(glDrawElements)      \
    X(glDrawRangeElements) X(glDrawRangeElementsBaseVertex) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer)  \
    X(glBufferData)

struct GlApi {
#define KORVALE_GL_MEMBER(name) decltype(&::name) name = nullptr;
    KORVALE_GL_FUNCTIONS(KORVALE_GL_MEMBER)
#undef KORVALE_GL_MEMBER
};

// Loads every entry point from the current context; false, with the first
// missing name, when one is absent.
bool LoadGlApi(GlApi* api, std::string* missing);
// Whether the current context lists the extension.
bool HasExtension(const GlApi& gl, const char* name);

// The current context is a compatibility profile with clip control, sampler
// objects, base-vertex draws, framebuffer objects and depth clamp: GL 4.5,
// or 3.2 with ARB_clip_control and ARB_sampler_objects. Otherwise false and
// what it lacks.
bool CheckGlContext(const GlApi& gl, std::string* lacking);

}  // namespace platform_internal
