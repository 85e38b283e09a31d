// Capture of a rendered scene through the GL feedback buffer (3D colour vertices: x, y in window
// pixels, window depth z, r, g, b, a), the split of the captured values into one view per primitive
// with a depth key, and the printer that hands a capture to an output writer.
#pragma once

#include "scene3d/GLSceneBuffer.h"

#include <cstddef>
#include <memory>
#include <vector>

constexpr int FeedbackPassThrough = 0x700, FeedbackPoint = 0x701, FeedbackLine = 0x702, FeedbackPolygon = 0x703,
              FeedbackBitmap = 0x704, FeedbackDrawPixel = 0x705, FeedbackCopyPixel = 0x706, FeedbackLineReset = 0x707;

struct TFeedbackVertex {
    float X, Y, Z, R, G, B, A;
};
static_assert(sizeof(TFeedbackVertex) == 28);

class TGLFeedBackBuffer {
public:
    static constexpr int DefaultCapacity = 6000000; // values

    // A buffer that owns room for Capacity values (not zeroed: the GL writes what is read).
    explicit TGLFeedBackBuffer(int Capacity = DefaultCapacity);
    // A buffer over values owned elsewhere (Count values at Values), for tests and views.
    TGLFeedBackBuffer(const float* Values, int Count);
    virtual ~TGLFeedBackBuffer() = default;
    TGLFeedBackBuffer(const TGLFeedBackBuffer&) = delete;
    TGLFeedBackBuffer& operator=(const TGLFeedBackBuffer&) = delete;

    int Capacity() const { return FCapacity; }
    float* Base() { return FOwned.get(); }
    const std::byte* BaseAddress() const { return FBase; }
    int ValueCount() const { return FValueCount; }
    void SetValueCount(int Count) { FValueCount = Count; }
    bool IsView() const { return FIsView; }

    bool AtEnd() const;
    void Seek(std::size_t ByteOffset) { FCursor = FBase + ByteOffset; }
    int ReadToken(bool Advance);
    const TFeedbackVertex* ReadVertices(int N, bool Advance);
    // Values left between the cursor and the end of the captured values.
    std::ptrdiff_t ValuesLeft() const;
    const std::byte* Cursor() const { return FCursor; }

protected:
    struct TViewTag {};
    TGLFeedBackBuffer(TViewTag, const std::byte* At);

    const std::byte* FCursor = nullptr;
    const std::byte* FBase = nullptr;
    int FElementSize = 4;
    int FValueCount = 0;
    bool FIsView = false;

private:
    std::unique_ptr<float[]> FOwned;
    int FCapacity = 0;
};

// One primitive inside a capture, viewed in place.
class TGLFeedBackPrimitiveBuff : public TGLFeedBackBuffer {
public:
    explicit TGLFeedBackPrimitiveBuff(const std::byte* At) : TGLFeedBackBuffer(TViewTag{}, At) {}
    float FSortDepth = 0;
};

// One view per primitive, each with its depth key: a point's depth, the mean of a segment's two and
// of a polygon's vertices. Stops at a truncated or unknown record.
std::vector<std::unique_ptr<TGLFeedBackPrimitiveBuff>> ScanPrimitives(TGLFeedBackBuffer& Capture);

class TCustomScenePrintOutput {
public:
    virtual ~TCustomScenePrintOutput() = default;
    virtual void EmitCapture(TGLFeedBackBuffer& Buffer) = 0;
};

class TGLScenePrinter {
public:
    explicit TGLScenePrinter(TCustomScenePrintOutput& Output) : FOutput(Output) {}
    // Renders the scene once in feedback mode and hands the capture to the output. A capture that
    // does not fit is repeated with a buffer twice as large. Numbers use a full stop meanwhile.
    void PrintScene(TGLSceneBuffer& Scene);
    // The largest feedback buffer tried, in values.
    static constexpr int MaxCapacity = 96000000;
    // Bytes the job holds per byte of capture: the capture itself, one view per primitive (about
    // as large as the primitive's own values) and the writer's sorted list.
    static constexpr int CaptureMemoryFactor = 3;
    // The room of the first attempt, in values.
    int FInitialCapacity = TGLFeedBackBuffer::DefaultCapacity;
    // Captures taken by the last PrintScene (more than one when the buffer had to grow).
    int FAttempts = 0;

private:
    TCustomScenePrintOutput& FOutput;
};
