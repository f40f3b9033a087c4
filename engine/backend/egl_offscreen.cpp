/*
 * Creates an OpenGL context with no window and a framebuffer object that stands in for the screen.
 * Init works in a fixed order: display, API, configuration, context, making it current, and only
 * then GL objects, which need a current context. The display record is shared by every surface in
 * the process, while each surface owns its context, buffers and optional pbuffer and frees them
 * itself.
 */
#include "engine/backend/egl_offscreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/core/debug.h"

namespace engine::backend {

namespace {
// `tried` records an attempt whatever its outcome, so EGL_NO_DISPLAY with `tried` set means that
// opening failed.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    bool tried = false;
};

// Matches whole names in a space-separated list. A bare strstr would find "EGL_KHR_image" inside
// "EGL_KHR_image_base"; here the character after the match must be a space or the end.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

// eglGetError reports on the latest EGL call and resets the error, so this must run before any
// other EGL call.
std::string ErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string("EGL off-screen: ") + what + " failed (" + code + ")";
}

// Opened once, kept for the process (see the header for why).
Display& TheDisplay() {
    static Display d;
    if (d.tried) return d;
    // Set before the attempt, so a failure is remembered too and later surfaces neither retry nor
    // log it again.
    d.tried = true;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLint major = 0, minor = 0;
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        d.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        d.surfaceless = d.display != EGL_NO_DISPLAY && eglInitialize(d.display, &major, &minor);
    }
    // Also reached when the surfaceless platform is listed but does not initialize; its handle is
    // then overwritten.
    if (!d.surfaceless) {
        d.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
            Debug::LogError(ErrorText("opening a display"));
            d.display = EGL_NO_DISPLAY;
        }
    }
    return d;
}
}  // namespace

std::shared_ptr<EglOffscreen> EglOffscreen::Create(int width, int height, int maxGlVersion) {
    auto surface = std::make_shared<EglOffscreen>(Token{});
    if (!surface->Init(width, height, maxGlVersion)) return nullptr;
    return surface;
}

// A false return may leave some handles set; Create drops the object, and the destructor frees
// those that exist.
bool EglOffscreen::Init(int width, int height, int maxGlVersion) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Debug::LogError("EGL off-screen: size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is outside 1..16384");
        return false;
    }
    Display& d = TheDisplay();
    if (d.display == EGL_NO_DISPLAY) return false;
    // EGL starts out bound to OpenGL ES, so without this the context request below would be for
    // the wrong API.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Debug::LogError(ErrorText("choosing desktop OpenGL"));
        return false;
    }
    // No depth is asked for, because the depth buffer is a renderbuffer of the framebuffer object.
    // The pbuffer bit serves the fallback display.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, hence the count test.
    if (!eglChooseConfig(d.display, configAttributes, &config, 1, &count) || count < 1) {
        Debug::LogError(ErrorText("choosing a configuration"));
        return false;
    }
    // The newest core profile first, so compute shaders are there when the driver has them.
    const int versions[][2] = {{4, 5}, {4, 3}, {3, 3}};
    for (const auto& v : versions) {
        // 3.3, the renderer's floor, is always asked for last.
        int version = v[0] * 10 + v[1];
        // A cap of 43 skips 4.5 and tries 4.3, then 3.3; a cap of 30 still tries 3.3.
        if (maxGlVersion > 0 && version > maxGlVersion && version > 33) continue;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     v[0],
                                     EGL_CONTEXT_MINOR_VERSION,
                                     v[1],
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, attributes);
        if (context) break;
    }
    if (!context) {
        // The code logged belongs to the last attempt, 3.3.
        Debug::LogError(ErrorText("creating an OpenGL 3.3 core context"));
        return false;
    }
    if (!d.surfaceless) {
        // One pixel is enough, since drawing goes to the framebuffer object.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        pbuffer = eglCreatePbufferSurface(d.display, config, pbufferAttributes);
        if (!pbuffer) {
            Debug::LogError(ErrorText("creating a pbuffer"));
            return false;
        }
    }
    // On the surfaceless platform `pbuffer` is still null, which EGL takes as no surface.
    if (!eglMakeCurrent(d.display, pbuffer, pbuffer, context)) {
        Debug::LogError(ErrorText("making the context current"));
        return false;
    }
    // A driver may return a newer context than requested, so the cap is applied again to the
    // detected version.
    DetectVersion(maxGlVersion);
    if (const GLubyte* name = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(name);

    size = {width, height};
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError("EGL off-screen: the screen framebuffer is incomplete");
        return false;
    }
    // A new context's viewport takes its size from the EGL surface, at most one pixel here, so it
    // must be set to the screen's size.
    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// GL names can be deleted only with their own context current, so this takes over the thread's
// current context and leaves none current afterwards.
EglOffscreen::~EglOffscreen() {
    Display& d = TheDisplay();
    if (d.display == EGL_NO_DISPLAY) return;
    if (context && eglMakeCurrent(d.display, pbuffer, pbuffer, context)) {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    }
    // Released first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (pbuffer) eglDestroySurface(d.display, pbuffer);
    if (context) eglDestroyContext(d.display, context);
}

void EglOffscreen::MakeCurrent() {
    Display& d = TheDisplay();
    if (eglGetCurrentContext() != context) eglMakeCurrent(d.display, pbuffer, pbuffer, context);
}

// There is nothing to swap; the flush sends queued commands to the driver without waiting for them
// to finish.
void EglOffscreen::Present() {
    MakeCurrent();
    glFlush();
}

}  // namespace engine::backend
