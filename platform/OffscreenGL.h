// An OpenGL context without any window system: EGL on Mesa's surfaceless platform, desktop OpenGL
// with the compatibility profile (display lists, feedback mode, the fixed-function pipeline), drawing
// into a framebuffer object of a fixed size. Made on first use only, so programs and commands that
// never draw in 3D never touch EGL.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>

// No usable OpenGL: the message names what is missing (library, platform, profile, framebuffer).
class EGLUnavailable : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

class TOffscreenGL {
public:
    // The process's context, created on the first call (throws EGLUnavailable). The context is made
    // current on the calling thread.
    static TOffscreenGL& Instance();
    // True when the context has been created (no attempt is made).
    static bool Created();
    // Sets Mesa's environment for a feedback-only context (a value the user set wins). The context
    // does it before its first EGL call; a program that starts threads before that calls it first,
    // so that no thread reads the environment while it is written.
    static void PrepareDriverEnvironment();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Makes the context current and binds its framebuffer.
    void Activate();
    void Deactivate();
    std::string Renderer() const;

    ~TOffscreenGL();
    TOffscreenGL(const TOffscreenGL&) = delete;
    TOffscreenGL& operator=(const TOffscreenGL&) = delete;

    static constexpr int DefaultWidth = 600;
    static constexpr int DefaultHeight = 385;

private:
    TOffscreenGL(int Width, int Height);
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int FWidth, FHeight;
};
