/*
 * Fills a table of OpenGL entry points through SDL and judges whether the current context can
 * serve the display. LoadGlApi must succeed first, since the two checks call through the table's
 * pointers. Loading and checking each stop at the first thing absent and name it for the caller.
 */
#include "gl_api.h"

#include <SDL.h>

#include <cstring>

namespace platform_internal {

bool HasExtension(const GlApi& gl, const char* name) {
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // Whole names are compared, so a longer name with the same beginning doesn't match.
        if (extension && strcmp(extension, name) == 0) return true;
    }
    return false;
}

bool LoadGlApi(GlApi* api, std::string* missing) {
// The one list supplies both the member and the string looked up. After a failure, members past
// the missing one are not loaded.
#define KORVALE_GL_LOAD(name)                                                            \
    api->name = reinterpret_cast<decltype(api->name)>(SDL_GL_GetProcAddress(#name));    \
    if (!api->name) {                                                                    \
        *missing = #name;                                                                \
        return false;                                                                    \
    }
    KORVALE_GL_FUNCTIONS(KORVALE_GL_LOAD)
#undef KORVALE_GL_LOAD
    return true;
}

bool CheckGlContext(const GlApi& gl, std::string* lacking) {
    // Contexts before 3.0 don't know these queries and leave the zeros, which fail the version
    // test.
    GLint major = 0;
    GLint minor = 0;
    gl.glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl.glGetIntegerv(GL_MINOR_VERSION, &minor);
    // 3.2 becomes 32 and 4.5 becomes 45.
    const int version = major * 10 + minor;
    if (version < 32) {
        const auto* text = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
        *lacking = std::string("OpenGL 3.2 (the context is ") + (text ? text : "of an unknown version") + ")";
        return false;
    }
    GLint profile = 0;
    gl.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (!(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)) {
        *lacking = "a compatibility profile";
        return false;
    }
    // Clip control is core from 4.5 and sampler objects from 3.3, so only older contexts must list
    // the extensions.
    if (version >= 45) return true;
    if (!HasExtension(gl, "GL_ARB_clip_control")) {
        *lacking = "GL_ARB_clip_control";
        return false;
    }
    if (version < 33 && !HasExtension(gl, "GL_ARB_sampler_objects")) {
        *lacking = "GL_ARB_sampler_objects";
        return false;
    }
    return true;
}

}  // namespace platform_internal
