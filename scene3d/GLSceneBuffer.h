// The small 3D scene layer the text export draws with: scene objects that cache their geometry in a
// display list until told that their structure changed, a perspective camera, and the scene buffer
// that renders them into the offscreen context with the default lighting and material.
#pragma once

#include <vector>

// A drawable object. Render() lets the object prepare (PrepareRender), then draws its cached
// geometry, building it first (BuildList) when the structure has changed since the last build.
class TGLSceneObject {
public:
    virtual ~TGLSceneObject();
    // The cached geometry must be built again before the next draw.
    void StructureChanged() { FStructureDirty = true; }
    bool StructureDirty() const { return FStructureDirty; }
    void Render();

protected:
    virtual void PrepareRender() {}
    virtual void BuildList() = 0;

private:
    unsigned FListHandle = 0;
    bool FStructureDirty = true;
};

struct TGLCamera {
    float Position[3] = {0, 0, 5};
    float Target[3] = {0, 0, 0}; // the aimed-at object's position
    float FocalLength = 50;
    float DepthOfView = 100;
};

// The frustum of the camera for a viewport of Width x Height pixels (focal length at 96 dpi).
struct TFrustum {
    double Left, Right, Bottom, Top, Near, Far;
};
TFrustum CameraFrustum(const TGLCamera& Camera, int Width, int Height);

class TGLSceneBuffer {
public:
    std::vector<TGLSceneObject*> Objects; // not owned, drawn in order
    TGLCamera Camera;
    float BackgroundColor[3] = {0.941f, 0.941f, 0.941f}; // button face; never reaches a file

    int Width() const;
    int Height() const;
    // Makes the offscreen context current (creating it on first use; throws EGLUnavailable).
    void Activate();
    void Deactivate();
    // Renders the whole scene once: viewport, clearing, camera, lighting, objects.
    void Render();
};
