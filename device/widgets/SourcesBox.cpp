#include "SourcesBox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{
const int noneId = -1;
}

// The list's layout, which also keeps the entries in insertion order. The
// group registers "None" under an id of its own choosing (Qt turns -1 into an
// automatic negative id), so ids are looked up here, never in the group.
class SourceButtonLayout : public QVBoxLayout
{
public:
    SourceButtonLayout(QWidget *list, QButtonGroup *group) : QVBoxLayout(list), box(list), group(group) {}

    using Entry = QPair<int, QRadioButton *>;

    void add(int id, const QString &text)
    {
        auto *button = new QRadioButton(text, box);
        // As wide as its text: the room kept for a scroll bar is not a click target.
        addWidget(button, 0, Qt::AlignLeft);
        entries.append(qMakePair(id, button));
        group->addButton(button, id);
        if (entries.size() == 1)
            button->setChecked(true);
    }

    void clear()
    {
        for (const Entry &entry : qAsConst(entries)) {
            removeWidget(entry.second);
            group->removeButton(entry.second);
            delete entry.second;
        }
        entries.clear();
    }

    QRadioButton *find(int id) const
    {
        for (const Entry &entry : entries) {
            if (entry.first == id)
                return entry.second;
        }
        return nullptr;
    }

    int idOf(const QAbstractButton *button) const
    {
        for (const Entry &entry : entries) {
            if (entry.second == button)
                return entry.first;
        }
        return noneId;
    }

private:
    QList<Entry> entries;
    QWidget *box;        // not owned
    QButtonGroup *group; // not owned
};

namespace
{

// A module may list many sources: they scroll rather than squeeze the panel
// they share, and each keeps its full height. The area is as wide as its
// widest entry and never taller than its entries.
class SourceScrollArea : public QScrollArea
{
public:
    explicit SourceScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Without it the list's own colour would hide the box behind it.
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width() + scrollBarRoom(), content.height()};
    }

    QSize minimumSizeHint() const override
    {
        const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
        const int oneEntry = fontMetrics().height() * 2;
        return {content.width() + scrollBarRoom(), qMin(content.height(), oneEntry)};
    }

protected:
    // The area's size follows its list, which it does not learn by itself:
    // an entry added to a shown list is laid out only once Qt shows it, later.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int scrollBarRoom() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

SourcesBox::SourcesBox(QWidget *parent) : QGroupBox(parent), group(new QButtonGroup(this))
{
    scroller = new SourceScrollArea(this);
    auto *list = new QWidget(scroller);
    list->setAutoFillBackground(false);
    layout = new SourceButtonLayout(list, group);
    scroller->setWidget(list);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(QMargins());
    frame->addWidget(scroller);
    group->setExclusive(true);
    connect(group, &QButtonGroup::idClicked, this, &SourcesBox::onIdClicked);
    connect(group, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled), this,
            [this](QAbstractButton *, bool checked) {
                if (checked)
                    Q_EMIT checkedSourceChanged();
            });
    addSourceButton(noneId, tr("None"));
}

// The layout is a Qt child of the box and goes with it.
SourcesBox::~SourcesBox() = default;

void SourcesBox::changeEvent(QEvent *event)
{
    // The sources' names come from the board; only "None" is ours.
    if (event->type() == QEvent::LanguageChange) {
        if (QAbstractButton *none = buttonFor(noneId))
            none->setText(tr("None"));
    }
    QGroupBox::changeEvent(event);
}

void SourcesBox::addSourceButton(int id, const QString &text)
{
    layout->add(id, text);
}

QAbstractButton *SourcesBox::buttonFor(int id) const
{
    return layout->find(id);
}

int SourcesBox::checkedSourceId() const
{
    const QAbstractButton *checked = group->checkedButton();
    return checked ? layout->idOf(checked) : noneId;
}

void SourcesBox::selectNone()
{
    setSourceChecked(noneId);
}

void SourcesBox::setSources(const QList<QPair<int, QString>> &sources)
{
    // The board and module are read again after a calibration: a table that
    // still holds the chosen source under its name keeps the user's choice.
    const int chosen = checkedSourceId();
    const QString chosenName = sourceName(chosen);
    clearSources();
    for (const auto &source : sources)
        addSourceButton(source.first, source.second);
    if (chosen != noneId) {
        if (sourceName(chosen) == chosenName)
            setSourceChecked(chosen);
        else
            Q_EMIT choiceDropped(chosenName);
    }
    Q_EMIT sourcesChanged();
}

QString SourcesBox::sourceName(int id) const
{
    if (id == noneId)
        return QString();
    const QAbstractButton *button = buttonFor(id);
    return button ? button->text() : QString();
}

QStringList SourcesBox::sourceNames() const
{
    QStringList names;
    for (const QAbstractButton *button : group->buttons()) {
        if (layout->idOf(button) != noneId)
            names << button->text();
    }
    return names;
}

void SourcesBox::clearSources()
{
    layout->clear();
    addSourceButton(noneId, tr("None"));
}

void SourcesBox::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources)
{
    QList<QPair<int, QString>> buttons;
    for (int i = 0; i < sources.size(); ++i) {
        const EEPROM_SOURCE_STRUCT_V4 &record = sources.at(i);
        // A name that fills the field has no NUL.
        const QString name = QString::fromLatin1(record.name, int(qstrnlen(record.name, sizeof record.name)));
        // An unnamed source still needs a label to be chosen by; sources count from 1 for the user.
        buttons << qMakePair(i, name.trimmed().isEmpty() ? tr("Source %1").arg(i + 1) : name);
    }
    setSources(buttons);
}

void SourcesBox::setSourceChecked(int id)
{
    if (QAbstractButton *button = buttonFor(id))
        button->setChecked(true);
}

void SourcesBox::onIdClicked(int)
{
    Q_EMIT selectedSourceChanged();
}
