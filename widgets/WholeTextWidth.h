#pragma once

class QScrollArea;
class QTableWidget;
class QString;
class QWidget;

// The widget is never narrower than what its contents need in the current
// font and language (its minimum size hint), nor than the form's own minimum
// width; a form's maximum width gives way to that need. A widget without a
// layout (a button) keeps its text's height the same way. An explicit minimum
// hides the contents' needs from layouts and splitters, which then cut texts.
void keepWholeTextWidth(QWidget *widget);

// A scroll area for a panel taller than some screens: the panel keeps its
// whole width and scrolls up and down only. The area needs the panel's
// minimum width (and follows it) plus its scroll bar, so the panel's texts
// are never cut at the side, while its height may shrink to a few lines.
QScrollArea *verticalScrollArea(QWidget *panel, QWidget *parent);

// The width a table needs to show every header and the given sample value in
// each column (frame, row numbers and scroll bar included), either with each column as
// wide as its own contents or with equal columns as wide as the widest.
enum class ColumnShares { OwnContents, Equal };
int columnsWidth(const QTableWidget &table, const QString &sampleValue, ColumnShares shares);

// The table is never narrower than columnsWidth with that sample value, in
// the current font, language and header texts.
void keepColumnsWhole(QTableWidget *table, const QString &sampleValue, ColumnShares shares);
