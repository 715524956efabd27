/*
 * Lays out and paints a text-only legend line. The width of an icon plus the legend's padding is
 * left blank before the text, and the line's height is the larger of the icon and text heights.
 */
#include "QCPLegendSimpleTextItem.h"

QCPLegendSimpleTextItem::QCPLegendSimpleTextItem(QCPLegend *parent) : QCPAbstractLegendItem(parent)
{
}

QRect QCPLegendSimpleTextItem::textRect(const QFont &font) const
{
    // Measured in a zero-width rectangle with TextDontClip, so the bounds are the text's own
    // extent.
    return QFontMetrics(font).boundingRect(0, 0, 0, mParentLegend->iconSize().height(), Qt::TextDontClip, text);
}

void QCPLegendSimpleTextItem::draw(QCPPainter *painter)
{
    const QFont itemFont = mSelected ? mSelectedFont : mFont;
    painter->setFont(itemFont);
    painter->setPen(QPen(mSelected ? mSelectedTextColor : mTextColor));
    const QSize iconSize = mParentLegend->iconSize();
    const QRect bounds = textRect(itemFont);
    painter->drawText(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), mRect.y(), bounds.width(),
                      qMax(iconSize.height(), bounds.height()), Qt::TextDontClip, text);
}

QSize QCPLegendSimpleTextItem::minimumOuterSizeHint() const
{
    const QSize iconSize = mParentLegend->iconSize();
    const QRect bounds = textRect(mFont);
    // Sized with the unselected font, plus the item's margins on each side.
    return {mParentLegend->iconTextPadding() + bounds.width() + iconSize.width() + mMargins.left() + mMargins.right(),
            qMax(iconSize.height(), bounds.height()) + mMargins.top() + mMargins.bottom()};
}
