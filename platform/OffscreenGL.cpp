// EGL surfaceless context + framebuffer object. Every failure on the way names the missing piece so
// that a headless machine without Mesa's drivers gets a message it can act on.
#include "platform/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pads to at least four upper-case digits, so 5 gives "0x0005" and an EGL error reads as in the
// headers, such as "0x3003". The buffer also holds the widest 32-bit value, ten characters and the
// terminator.
std::string Hex(unsigned Value) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "0x%04X", Value);
    return Buf;
}

// Matches whole names in a space-separated list, since a plain substring search would accept a
// longer name that merely starts the same. Looking for "EGL_KHR_image" in "EGL_KHR_image_base
// EGL_KHR_image", the first hit is followed by '_' and passed over; the second has a space before
// it and the terminator after it. A null list, which EGL returns when the query fails, counts as
// having no extensions.
bool HasExtension(const char* List, const char* Name) {
    if (!List) return false;
    const std::size_t Len = std::strlen(Name);
    for (const char* P = List; (P = std::strstr(P, Name)) != nullptr; P += Len)
        if ((P == List || P[-1] == ' ') && (P[Len] == ' ' || P[Len] == '\0')) return true;
    return false;
}

// Holds the one context for Instance and Created; being a function-local static, it starts empty
// and is destroyed at normal program exit.
std::unique_ptr<TOffscreenGL>& Slot() {
    static std::unique_ptr<TOffscreenGL> Context;
    return Context;
}

} // namespace

struct TOffscreenGL::TImpl {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    GLuint Framebuffer = 0;
    // Colour storage first, then depth.
    GLuint Renderbuffers[2] = {0, 0};
};

TOffscreenGL& TOffscreenGL::Instance() {
    auto& Context = Slot();
    // If the constructor throws, the slot stays empty, so Created still says false and the next
    // call tries again from the start. A fresh context needs no Activate: the constructor leaves
    // it current with its framebuffer bound.
    if (!Context) Context.reset(new TOffscreenGL(DefaultWidth, DefaultHeight));
    else Context->Activate();
    return *Context;
}

bool TOffscreenGL::Created() {
    return Slot() != nullptr;
}

void TOffscreenGL::PrepareDriverEnvironment() {
    // Mesa's software driver compiles its vertex pipeline with LLVM when the context is made, which
    // is most of a 3D export's time; the pipeline it interprets instead gives the same vertices, and
    // feedback is all this context is for. Read once by the driver when it loads, so set before the
    // first EGL call.
    ::setenv("DRAW_USE_LLVM", "0", 0);
}

// Goes from display to API, configuration, context and framebuffer, each step needing the one
// before. A constructor that throws never gets its destructor run, so each failure after
// initialisation must undo the EGL state itself before leaving.
TOffscreenGL::TOffscreenGL(int Width, int Height) : FImpl(std::make_unique<TImpl>()), FWidth(Width), FHeight(Height) {
    const char* Prefix = "3D export needs OpenGL: ";
    PrepareDriverEnvironment();
    const char* ClientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(ClientExtensions, "EGL_MESA_platform_surfaceless"))
        throw EGLUnavailable(std::string(Prefix) +
                             "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing; "
                             "install Mesa's EGL driver, libegl-mesa0)");
    // An extension function need not be exported by the library, so its address is asked for at
    // run time.
    auto GetPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!GetPlatformDisplay)
        throw EGLUnavailable(std::string(Prefix) + "eglGetPlatformDisplayEXT is missing from libEGL");
    FImpl->Display = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint Major = 0, Minor = 0;
    if (FImpl->Display == EGL_NO_DISPLAY || !eglInitialize(FImpl->Display, &Major, &Minor))
        throw EGLUnavailable(std::string(Prefix) + "the surfaceless EGL display cannot be initialised (" +
                             Hex(unsigned(eglGetError())) + "; install libgl1-mesa-dri)");
    // Never returns: it shuts the display down and throws, so the code after a call runs only on
    // success. What is built before the call, so an eglGetError in it still reports the step that
    // failed and not eglTerminate.
    auto Fail = [&](const std::string& What) {
        eglTerminate(FImpl->Display);
        FImpl->Display = EGL_NO_DISPLAY;
        throw EGLUnavailable(Prefix + What);
    };
    // EGL's default API is OpenGL ES; without this, eglCreateContext would not make a desktop
    // context.
    if (!eglBindAPI(EGL_OPENGL_API)) Fail("EGL offers no desktop OpenGL API");

    const EGLint ConfigAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_NONE};
    EGLConfig Config = nullptr;
    EGLint Count = 0;
    const bool NoConfig = HasExtension(eglQueryString(FImpl->Display, EGL_EXTENSIONS), "EGL_KHR_no_config_context");
    if (!eglChooseConfig(FImpl->Display, ConfigAttribs, &Config, 1, &Count) || Count < 1) {
        // Having no matching configuration is fatal only if the display cannot create a context
        // without one.
        if (!NoConfig) Fail("EGL has no configuration for desktop OpenGL");
        Config = EGL_NO_CONFIG_KHR;
    }
    const EGLint ContextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    FImpl->Context = eglCreateContext(FImpl->Display, Config, EGL_NO_CONTEXT, ContextAttribs);
    if (FImpl->Context == EGL_NO_CONTEXT)
        Fail("no desktop OpenGL compatibility-profile context (" + Hex(unsigned(eglGetError())) + ")");
    if (!eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FImpl->Context)) {
        // Fail knows only the display, so the context is destroyed here first.
        eglDestroyContext(FImpl->Display, FImpl->Context);
        FImpl->Context = EGL_NO_CONTEXT;
        Fail("the context cannot be made current without a surface (EGL_KHR_surfaceless_context)");
    }

    glGenFramebuffers(1, &FImpl->Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FImpl->Framebuffer);
    glGenRenderbuffers(2, FImpl->Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, FImpl->Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FWidth, FHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FImpl->Renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, FImpl->Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, FWidth, FHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FImpl->Renderbuffers[1]);
    const GLenum Status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (Status != GL_FRAMEBUFFER_COMPLETE) {
        // A context that is still current is only marked for deletion, so it is released before
        // being destroyed.
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(FImpl->Display, FImpl->Context);
        FImpl->Context = EGL_NO_CONTEXT;
        Fail("a " + std::to_string(FWidth) + " x " + std::to_string(FHeight) +
             " framebuffer object cannot be made (" + Hex(Status) + ")");
    }
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would be drawn until this is set.
    glViewport(0, 0, FWidth, FHeight);
}

TOffscreenGL::~TOffscreenGL() {
    if (FImpl->Display == EGL_NO_DISPLAY) return;
    if (FImpl->Context != EGL_NO_CONTEXT) {
        // GL deletions act on whichever context is current, so this one is made current before its
        // objects are deleted.
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FImpl->Context);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, FImpl->Renderbuffers);
        glDeleteFramebuffers(1, &FImpl->Framebuffer);
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(FImpl->Display, FImpl->Context);
    }
    eglTerminate(FImpl->Display);
}

void TOffscreenGL::Activate() {
    // The switch is skipped when this thread already has the context, but the framebuffer is bound
    // again each time, in case another was bound meanwhile.
    if (eglGetCurrentContext() != FImpl->Context)
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FImpl->Context);
    glBindFramebuffer(GL_FRAMEBUFFER, FImpl->Framebuffer);
}

void TOffscreenGL::Deactivate() {
    // The context stays current: releasing it would make the next export pay for rebinding, and no
    // other GL user runs on this thread.
    glFlush();
}

std::string TOffscreenGL::Renderer() const {
    // glGetString gives null when no context is current or on error; that becomes an empty string,
    // as std::string cannot be built from null.
    const auto* Text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return Text ? Text : "";
}
