#pragma once

#include <QString>
#include <Qt>

class QFont;
class QPaintDevice;
class QRect;

// The text of a report table cell, wrapped at word boundaries and made
// smaller until it fits its cell: a long statement ("not known for every
// graph", a translated label) is read whole, never clipped.
namespace ReportCells
{

constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

// The largest point size up to largest at which text, drawn with textFlags
// on device, fits in cell; 1 when none does.
int fittingPointSize(const QFont &font, QPaintDevice *device, const QRect &cell, const QString &text, int largest);

} // namespace ReportCells
