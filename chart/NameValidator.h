#pragma once

#include <QRegularExpression>
#include <QValidator>

// Refuses any text in which pattern finds a match; everything else is
// acceptable. Never intermediate, never edits the text.
class NameValidator : public QValidator
{
    Q_OBJECT
public:
    explicit NameValidator(const QRegularExpression &pattern, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    QRegularExpression pattern;
};
