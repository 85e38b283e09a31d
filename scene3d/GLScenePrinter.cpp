// Feedback capture. The GL reports an overflowing buffer with a negative count; the capture is then
// taken again with twice the room rather than written as an empty or truncated scene.
#include "scene3d/GLScenePrinter.h"

#include "platform/ImageLimits.h"
#include "platform/Types.h"

#include <GL/gl.h>
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <locale.h>

// Renders a scene in GL feedback mode, hands the recorded values to an output, and can split such
// a recording into primitives with depth keys. PrintScene owns the buffer for each attempt and
// sets its value count before the output sees it; AtEnd and ValuesLeft rely on that count.
// ScanPrimitives walks the buffer with its cursor and returns views that point into the same
// memory, so the capture must outlive them.
TGLFeedBackBuffer::TGLFeedBackBuffer(int Capacity) : FOwned(new float[std::size_t(Capacity)]), FCapacity(Capacity) {
    FBase = FCursor = reinterpret_cast<const std::byte*>(FOwned.get());
}

TGLFeedBackBuffer::TGLFeedBackBuffer(const float* Values, int Count) : FIsView(true), FCapacity(Count) {
    FBase = FCursor = reinterpret_cast<const std::byte*>(Values);
    FValueCount = Count;
}

// A primitive's view knows where it starts but not how long it is: its value count stays 0, so
// AtEnd is true at once and the length must come from the token it begins with.
TGLFeedBackBuffer::TGLFeedBackBuffer(TViewTag, const std::byte* At) : FIsView(true) {
    FBase = FCursor = At;
}

bool TGLFeedBackBuffer::AtEnd() const {
    return FCursor >= FBase + std::ptrdiff_t(FValueCount) * FElementSize;
}

std::ptrdiff_t TGLFeedBackBuffer::ValuesLeft() const {
    return (FBase + std::ptrdiff_t(FValueCount) * FElementSize - FCursor) / FElementSize;
}

// Does not check for the end; callers test AtEnd or ValuesLeft first. The GL stores tokens as
// floats, so 0x703 arrives as 1795.0 and is rounded back. A NaN or infinity becomes -1, which is
// neither a known token nor an accepted vertex count.
int TGLFeedBackBuffer::ReadToken(bool Advance) {
    float Value;
    std::memcpy(&Value, FCursor, sizeof Value);
    if (Advance) FCursor += FElementSize;
    return std::isfinite(Value) ? int(std::lround(Value)) : -1;
}

// Returns a pointer into the capture, not a copy. The caller must have checked that 7 * N values
// are left.
const TFeedbackVertex* TGLFeedBackBuffer::ReadVertices(int N, bool Advance) {
    const auto* Result = reinterpret_cast<const TFeedbackVertex*>(FCursor);
    if (Advance) FCursor += std::ptrdiff_t(N) * std::ptrdiff_t(sizeof(TFeedbackVertex));
    return Result;
}

std::vector<std::unique_ptr<TGLFeedBackPrimitiveBuff>> ScanPrimitives(TGLFeedBackBuffer& Capture) {
    std::vector<std::unique_ptr<TGLFeedBackPrimitiveBuff>> List;
    if (Capture.ValueCount() <= 0) return List;
    constexpr int VertexValues = 7;
    Capture.Seek(0);
    while (!Capture.AtEnd()) {
        // The view is made before the token is read, so that it starts at the token itself.
        auto View = std::make_unique<TGLFeedBackPrimitiveBuff>(Capture.Cursor());
        const int Token = Capture.ReadToken(true);
        auto Fits = [&](std::ptrdiff_t Values) { return Capture.ValuesLeft() >= Values; };
        switch (Token) {
        case FeedbackPoint: {
            if (!Fits(VertexValues)) return List;
            View->FSortDepth = Capture.ReadVertices(1, true)[0].Z;
            break;
        }
        case FeedbackPolygon: {
            if (!Fits(1)) return List;
            const int N = Capture.ReadToken(true);
            // A triangle takes 23 values: token, count and 3 * 7 for the vertices. A count that is
            // negative or runs past the end stops the scan, keeping the primitives found so far.
            if (N < 0 || !Fits(std::ptrdiff_t(N) * VertexValues)) return List;
            const TFeedbackVertex* V = Capture.ReadVertices(N, true);
            // An empty polygon gets no view, which also avoids dividing by zero below.
            if (N == 0) continue;
            float Sum = 0;
            for (int i = 0; i < N; ++i) Sum += V[i].Z;
            View->FSortDepth = Sum / float(N);
            break;
        }
        case FeedbackLine:
        case FeedbackLineReset: {
            // A line token continues a strip; its segment is drawn like the strip's first one.
            if (!Fits(2 * VertexValues)) return List;
            const TFeedbackVertex* V = Capture.ReadVertices(2, true);
            View->FSortDepth = (V[0].Z + V[1].Z) / 2;
            break;
        }
        case FeedbackPassThrough:
            if (!Fits(1)) return List;
            Capture.ReadToken(true);
            continue;
        case FeedbackBitmap:
        case FeedbackDrawPixel:
        case FeedbackCopyPixel:
            if (!Fits(VertexValues)) return List;
            Capture.ReadVertices(1, true);
            continue;
        default:
            return List; // not a feedback record: nothing after it can be trusted
        }
        List.push_back(std::move(View));
    }
    return List;
}

namespace {

// LC_NUMERIC "C" for this thread while alive; the thread's previous locale afterwards.
class TNumericLocaleScope {
public:
    TNumericLocaleScope() {
        // Only the number format is replaced, in a copy of the thread's locale; other categories
        // and other threads are untouched. If no locale can be made, FC stays null and nothing
        // changes.
        FC = newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(nullptr)));
        if (FC) FPrevious = uselocale(FC);
    }
    ~TNumericLocaleScope() {
        if (!FC) return;
        // The previous locale goes back first, because a locale still in use must not be freed.
        uselocale(FPrevious);
        freelocale(FC);
    }
    TNumericLocaleScope(const TNumericLocaleScope&) = delete;
    TNumericLocaleScope& operator=(const TNumericLocaleScope&) = delete;

private:
    locale_t FC = nullptr, FPrevious = nullptr;
};

} // namespace

void TGLScenePrinter::PrintScene(TGLSceneBuffer& Scene) {
    TNumericLocaleScope Numbers;
    Scene.Activate();
    // Releases the context on every way out after Activate, exceptions included.
    struct TDeactivate {
        TGLSceneBuffer& S;
        ~TDeactivate() { S.Deactivate(); }
    } Deactivate{Scene};

    FAttempts = 0;
    // Taking the minimum before doubling keeps the result within MaxCapacity: 6, 12, 24, 48, then
    // 96 million values, and 50 million would also go to 96.
    for (int Capacity = std::clamp(FInitialCapacity, 1, MaxCapacity);; Capacity = std::min(Capacity, MaxCapacity / 2) * 2) {
        ++FAttempts;
        // The capture, the primitives read from it and the sorted list for the writer live at once.
        CheckJobMemory(std::uint64_t(Capacity) * sizeof(float) * CaptureMemoryFactor, "the 3D scene's capture");
        TGLFeedBackBuffer Buffer(Capacity);
        // The buffer must be set before feedback mode is entered. GL_3D_COLOR gives seven values a
        // vertex, matching TFeedbackVertex.
        glFeedbackBuffer(Buffer.Capacity(), GL_3D_COLOR, Buffer.Base());
        glRenderMode(GL_FEEDBACK);
        try {
            Scene.Render();
        } catch (...) {
            // Feedback mode ends before the exception destroys Buffer, or the GL would go on
            // holding a pointer to freed memory.
            glRenderMode(GL_RENDER);
            throw;
        }
        const GLint Count = glRenderMode(GL_RENDER);
        if (Count < 0) {
            if (Capacity >= MaxCapacity)
                throw EGlyphora("The 3D scene is too large to capture (more than " + std::to_string(MaxCapacity) +
                                " feedback values)");
            continue;
        }
        Buffer.SetValueCount(Count);
        // Buffer lives only until this call returns, so the output must not keep pointers into it.
        // The "C" number format is still in force here.
        FOutput.EmitCapture(Buffer);
        return;
    }
}
