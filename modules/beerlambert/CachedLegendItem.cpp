/*
 * Keeps a legend entry's measured size and its drawn picture and reuses both while nothing they
 * depend on has changed. minimumOuterSizeHint compares a Measure (name, font, icon size, padding,
 * margins) with the one last measured. draw builds a Look, which holds that Measure plus colours,
 * geometry, painter state and the graph's pens and scatter, and redraws the cached pixmap only
 * when the Look differs. Painters in no-caching mode, pixmap or custom scatters and bordered icons
 * go to the base class drawing each time.
 */
#include "CachedLegendItem.h"

namespace
{

// Room around the outer rectangle for the icon border's pen and glyph overhang.
constexpr int spill = 4;

} // namespace

// Field by field; each of these fields changes the text layout and so the entry's size.
bool CachedLegendItem::Measure::operator==(const Measure &other) const
{
    return name == other.name && font == other.font && iconSize == other.iconSize &&
           iconTextPadding == other.iconTextPadding && margins == other.margins;
}

// Pixmap and custom scatter contents are not among the fields, which is why draw never caches
// those shapes.
bool CachedLegendItem::Look::operator==(const Look &other) const
{
    return measure == other.measure && textColor == other.textColor && iconBorderPen == other.iconBorderPen &&
           outerSize == other.outerSize && innerRect == other.innerRect && pixelRatio == other.pixelRatio &&
           modes == other.modes && antialiasing == other.antialiasing && plotAntialiased == other.plotAntialiased &&
           plotNotAntialiased == other.plotNotAntialiased && pen == other.pen && brush == other.brush &&
           lineStyle == other.lineStyle && scatterShape == other.scatterShape && scatterSize == other.scatterSize &&
           scatterPen == other.scatterPen && scatterBrush == other.scatterBrush;
}

CachedLegendItem::CachedLegendItem(QCPLegend *parent, QCPGraph *graph)
    : QCPPlottableLegendItem(parent, graph), graph(graph)
{
}

CachedLegendItem::Measure CachedLegendItem::currentMeasure() const
{
    return Measure{graph->name(), getFont(), mParentLegend->iconSize(), mParentLegend->iconTextPadding(), mMargins};
}

QSize CachedLegendItem::minimumOuterSizeHint() const
{
    if (!mPlottable)
        return QSize();
    const Measure now = currentMeasure();
    // hasMeasure is needed because a default Measure could equal the current one before anything
    // was measured.
    if (!hasMeasure || !(now == measured)) {
        measuredSize = QCPPlottableLegendItem::minimumOuterSizeHint();
        measured = now;
        hasMeasure = true;
    }
    return measuredSize;
}

CachedLegendItem::Look CachedLegendItem::currentLook(const QCPPainter *painter) const
{
    Look look;
    look.measure = currentMeasure();
    look.textColor = getTextColor();
    look.iconBorderPen = getIconBorderPen();
    look.outerSize = mOuterRect.size();
    // Kept relative to the outer corner, so moving the entry without resizing it leaves the Look
    // unchanged and the picture is reused.
    look.innerRect = mRect.translated(-mOuterRect.topLeft());
    look.pixelRatio = painter->device()->devicePixelRatioF();
    look.modes = painter->modes();
    // The four flags packed as bits, e.g. entry and graph antialiased but not fill or scatters
    // gives 1 | 2 = 3.
    look.antialiasing = (antialiased() ? 1 : 0) | (graph->antialiased() ? 2 : 0) |
                        (graph->antialiasedFill() ? 4 : 0) | (graph->antialiasedScatters() ? 8 : 0);
    look.plotAntialiased = mParentPlot->antialiasedElements();
    look.plotNotAntialiased = mParentPlot->notAntialiasedElements();
    look.pen = graph->pen();
    look.brush = graph->brush();
    look.lineStyle = graph->lineStyle();
    const QCPScatterStyle scatter = graph->scatterStyle();
    look.scatterShape = scatter.shape();
    look.scatterSize = scatter.size();
    look.scatterPen = scatter.pen();
    look.scatterBrush = scatter.brush();
    return look;
}

QRect CachedLegendItem::pictureArea() const
{
    // E.g. an outer rectangle at (10,20) of 100×20 gives (6,16) of 108×28.
    return mOuterRect.adjusted(-spill, -spill, spill, spill);
}

void CachedLegendItem::draw(QCPPainter *painter)
{
    if (!mPlottable)
        return;
    // Exports ask for no caching: a bitmap would lose the vector output.
    if (painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    const QRect area = pictureArea();
    // A long legend runs far past the plot: what lies outside it is not drawn.
    if (!mParentPlot->viewport().intersects(area))
        return;

    const Look look = currentLook(painter);
    // Drawn directly: pixmap and custom scatters, whose look is not compared,
    // and an icon border (QCustomPlot clips it to a rectangle that, moved
    // into the picture, cuts one pixel off the border's outer edge).
    if (look.scatterShape == QCPScatterStyle::ssPixmap || look.scatterShape == QCPScatterStyle::ssCustom ||
        look.iconBorderPen.style() != Qt::NoPen) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    // Built at device pixels: with area 108×28 and ratio 2 the pixmap is 216×56, shown at 108×28
    // logical size.
    if (picture.isNull() || !(look == pictured)) {
        picture = QPixmap(area.size() * look.pixelRatio);
        picture.setDevicePixelRatio(look.pixelRatio);
        picture.fill(Qt::transparent);
        QCPPainter stroke(&picture);
        stroke.setModes(painter->modes());
        stroke.setRenderHints(painter->renderHints());
        // Moves the picture's origin onto the area's corner, so the base draw, working in plot
        // coordinates, lands inside the pixmap.
        stroke.translate(-area.topLeft());
        applyDefaultAntialiasingHint(&stroke);
        QCPPlottableLegendItem::draw(&stroke);
        pictured = look;
        ++pictures;
    }
    // The cached picture is placed at the same corner it was drawn from, including the spill
    // margin.
    painter->drawPixmap(area.topLeft(), picture);
}
