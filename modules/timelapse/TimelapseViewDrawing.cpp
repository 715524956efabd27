#include "TimelapseViewDrawing.h"

#include <QString>
#include <QStringList>

TimelapseViewDrawing timelapseViewDrawing(const QString &rendererName)
{
    // Hardware drivers built on LLVM name it too ("AMD Radeon ... LLVM 15"):
    // only the software rasterisers' own names count.
    static const QStringList software{QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                      QStringLiteral("Software Rasterizer"), QStringLiteral("GDI Generic"),
                                      QStringLiteral("Apple Software Renderer")};
    TimelapseViewDrawing drawing;
    for (const QString &name : software) {
        if (rendererName.contains(name, Qt::CaseInsensitive)) {
            drawing.multisampling = false;
            drawing.shadows = false;
        }
    }
    return drawing;
}
