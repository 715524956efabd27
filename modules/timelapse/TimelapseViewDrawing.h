#pragma once

class QString;

// How the 3D view asks to be drawn by a renderer.
struct TimelapseViewDrawing {
    bool multisampling = true;
    bool shadows = true;
};

// A renderer that rasterises on the processor (Mesa's llvmpipe, softpipe and
// classic software rasteriser, the GDI and Apple software renderers) spends most of a full-screen
// frame, and of the first one, on multisampling and the shadow pass, holding
// the window each time: there the view goes without both. rendererName is
// OpenGL's GL_RENDERER; an unknown one keeps both.
TimelapseViewDrawing timelapseViewDrawing(const QString &rendererName);
