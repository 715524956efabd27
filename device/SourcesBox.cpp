/*
 * Every member here is empty: the box reports no checked source (-1) and an empty name for any id,
 * and its setters and slots take their arguments without acting on them.
 */
#include "SourcesBox.h"

SourcesBox::SourcesBox(QWidget *parent) : QGroupBox(parent)
{
}

SourcesBox::~SourcesBox() = default;

int SourcesBox::checkedSourceId() const
{
    return -1;
}

void SourcesBox::selectNone()
{
}

void SourcesBox::setSources(const QList<QPair<int, QString>> &)
{
}

QString SourcesBox::sourceName(int) const
{
    return QString();
}

void SourcesBox::clearSources()
{
}

void SourcesBox::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4>)
{
}

void SourcesBox::setSourceChecked(int)
{
}

void SourcesBox::onIdClicked(int)
{
}
