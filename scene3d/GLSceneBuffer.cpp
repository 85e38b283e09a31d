// Scene objects and the scene buffer on the offscreen context. The lighting is the fixed-function
// default with no light source switched on: lit faces take the global ambient (0.2) times the
// material's ambient (0.2), grey 0.04, whatever their normals.
#include "scene3d/GLSceneBuffer.h"

#include "platform/OffscreenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>

// Draws a list of objects through a perspective camera, keeping each object's geometry in a GL
// display list. TGLSceneBuffer::Render sets the whole state it needs, then calls each object's
// Render, which compiles its list when dirty and replays it. Activate has to come before Render,
// because the GL calls act on whichever context is current. The destructor deletes the list only
// while the context exists, so that destroying an object never creates one.
TGLSceneObject::~TGLSceneObject() {
    if (FListHandle && TOffscreenGL::Created()) {
        TOffscreenGL::Instance();
        glDeleteLists(FListHandle, 1);
    }
}

void TGLSceneObject::Render() {
    // Preparation runs before the dirty flag is read, so an override may still call
    // StructureChanged, as TGLSpaceText::PrepareGlyphs does. It also has to finish before
    // glNewList below, since GL does not allow one list to be compiled inside another.
    PrepareRender();
    if (FStructureDirty || !FListHandle) {
        if (!FListHandle) FListHandle = glGenLists(1);
        glNewList(FListHandle, GL_COMPILE);
        BuildList();
        glEndList();
        FStructureDirty = false;
    }
    glCallList(FListHandle);
}

TFrustum CameraFrustum(const TGLCamera& Camera, int Width, int Height) {
    // Dividing by the longer side keeps the pixels square, and the floor of 1 avoids a division by
    // zero. For 600 x 385, M is 600: Left and Right are -0.5 and 0.5, Top is about 0.321, Near is
    // 9600 / 15240, about 0.63, and Far about 100.63.
    const double M = std::max(std::max(Width, Height), 1);
    TFrustum F;
    F.Left = -Width / (2 * M);
    F.Right = Width / (2 * M);
    F.Bottom = -Height / (2 * M);
    F.Top = Height / (2 * M);
    F.Near = 2 * Camera.FocalLength * 96 / (25.4 * M);
    F.Far = F.Near + Camera.DepthOfView;
    return F;
}

int TGLSceneBuffer::Width() const {
    return TOffscreenGL::DefaultWidth;
}

int TGLSceneBuffer::Height() const {
    return TOffscreenGL::DefaultHeight;
}

void TGLSceneBuffer::Activate() {
    TOffscreenGL::Instance();
}

void TGLSceneBuffer::Deactivate() {
    if (TOffscreenGL::Created()) TOffscreenGL::Instance().Deactivate();
}

void TGLSceneBuffer::Render() {
    const int W = Width(), H = Height();
    glViewport(0, 0, W, H);
    glClearColor(BackgroundColor[0], BackgroundColor[1], BackgroundColor[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const TFrustum F = CameraFrustum(Camera, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glFrustum multiplies the current matrix, hence the identity first. It rejects a Near that is
    // not positive, so FocalLength must be above zero.
    glFrustum(F.Left, F.Right, F.Bottom, F.Top, F.Near, F.Far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(Camera.Position[0], Camera.Position[1], Camera.Position[2], Camera.Target[0], Camera.Target[1],
              Camera.Target[2], 0, 1, 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Culling still matters in feedback mode, where back faces are dropped before they are
    // recorded. The depth test works on fragments, so it removes nothing from a capture.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    const GLfloat Ambient[] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Ambient);
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    const GLfloat MatAmbient[] = {0.2f, 0.2f, 0.2f, 1}, MatDiffuse[] = {0.8f, 0.8f, 0.8f, 1},
                  Black[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, MatAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, MatDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);

    for (TGLSceneObject* Object : Objects) Object->Render();
}
