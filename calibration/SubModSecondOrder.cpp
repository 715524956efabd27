/*
 * Edits and sends the board's second-order correction. The constructor lays out two pixel boxes,
 * three decimal boxes, three coefficient boxes, an Enabled check and SEND. Every spin box is a
 * KeepsTypedText, so sendCalibData can find a box whose typed text it could not read and refuse to
 * send. onDevParamsChanged copies each shown record into the boxes and stores the sensor width.
 * sendCalibData hands that width to CorrectionPanels::secondOrderRefusal before emitting
 * requestSendCalibData, and the receiver's answer comes back through onSent as a popup.
 */
#include "SubModSecondOrder.h"

#include "LanguageFollower.h"
#include "Notifier.h"
#include "ThemedSvgPicture.h"
#include "WavelengthCalibration.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <type_traits>

namespace
{
// A box that keeps what the user typed: text it cannot read stays as typed
// instead of losing the characters it does not take ("1e39" would become
// 139, "0,5" 5), and unreadable() says so, so that nothing is sent from it.
class TypedText
{
public:
    virtual ~TypedText() = default;
    // The text last typed, when it is no number of the box's range; empty otherwise.
    virtual QString unreadable() const = 0;
    // A value set by the program replaces what was typed.
    virtual void forgetTyped() = 0;
};

// Box must be QSpinBox or QDoubleSpinBox, since lineEdit, value and decimals are taken from it.
// Inheriting TypedText as well lets code that holds only a QAbstractSpinBox reach the typed text
// through dynamic_cast.
template <typename Box> class KeepsTypedText : public Box, public TypedText
{
public:
    explicit KeepsTypedText(QWidget *parent) : Box(parent)
    {
        // textEdited fires for the user's edits and not for setValue, so typed holds keyboard text
        // only.
        QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { typed = text; });
    }
    QString unreadable() const override
    {
        if (typed.isEmpty())
            return QString();
        // Read as the locale writes numbers, without group separators, and
        // what the box holds must be that number.
        QLocale strict = this->locale();
        strict.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        // An integer box needs an exact match. A double box allows half a unit of its last shown
        // decimal, which is 0.5e-10 with 10 decimals. Typed "1e39" reads as 1e39 while the box
        // holds at most 1e9, so the text is returned.
        double tolerance = 0.0;
        double read = 0.0;
        if constexpr (std::is_same<Box, QDoubleSpinBox>::value) {
            read = strict.toDouble(typed.trimmed(), &ok);
            tolerance = 0.5 * std::pow(10.0, -this->decimals());
        } else {
            read = strict.toInt(typed.trimmed(), &ok);
        }
        return ok && std::abs(read - double(this->value())) <= tolerance ? QString() : typed;
    }
    void forgetTyped() override { typed.clear(); }

protected:
    QValidator::State validate(QString &input, int &pos) const override
    {
        const QValidator::State state = Box::validate(input, pos);
        // Invalid text would be refused keystroke by keystroke and its characters lost. As
        // Intermediate it stays in the field while the value keeps its last acceptable number, and
        // unreadable() reports that mismatch.
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    void stepBy(int steps) override
    {
        // An arrow step sets the value from the box itself, so earlier typed text no longer
        // describes it.
        typed.clear();
        Box::stepBy(steps);
    }

private:
    QString typed;
};

QDoubleSpinBox *decimalBox(QWidget *parent, const char *name)
{
    auto *box = new KeepsTypedText<QDoubleSpinBox>(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(10);
    // Typed numbers outside plus or minus 1e9 cannot be held, so unreadable() reports them.
    box->setRange(-1e9, 1e9);
    box->setSingleStep(0.1);
    return box;
}

QSpinBox *pixelBox(QWidget *parent, const char *name)
{
    auto *box = new KeepsTypedText<QSpinBox>(parent);
    box->setObjectName(QLatin1String(name));
    // A typed pixel above 10000 or below 0 is not held, so it counts as unreadable.
    box->setRange(0, 10000);
    return box;
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}
} // namespace

SubModSecondOrder::SubModSecondOrder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubModSecondOrder"));
    auto *top = new QGridLayout(this);
    enabledBox = new QCheckBox(this);
    enabledBox->setObjectName(QStringLiteral("EN_CB"));
    enabledBox->setFont(bold(enabledBox->font()));
    top->addWidget(enabledBox, 0, 0);

    auto *grid = new QGridLayout;
    // Room between the long labels and their fields in every language.
    grid->setHorizontalSpacing(16);
    lowerBound = pixelBox(this, "SO_LB");
    upperBound = pixelBox(this, "SO_UB");
    ratio = decimalBox(this, "SO_FO_ratio");
    firstOrderCenter = decimalBox(this, "FO_CENTER");
    secondOrderCenter = decimalBox(this, "SO_CENTER");
    // A row with no input (the coefficient caption) does not advance row, so the coefficient grid
    // added after the loop lands beside its caption.
    const std::pair<const char *, QWidget *> rows[] = {
        {QT_TR_NOOP("Second Order Lower Bound (px) SO_LB"), lowerBound},
        {QT_TR_NOOP("Second Order Upper Bound (px) SO_UB"), upperBound},
        {QT_TR_NOOP("First order to second order scaling ratio SO_W / FO_W"), ratio},
        {QT_TR_NOOP("First Order AOI Center (px)"), firstOrderCenter},
        {QT_TR_NOOP("Second Order AOI Center (px)"), secondOrderCenter},
        {QT_TR_NOOP("Final polynomial coefficients Y = a' + b'.X +c'.x^2"), nullptr},
    };
    // Each label keeps its untranslated source text, so the language callback can translate it
    // again.
    QList<std::pair<QLabel *, const char *>> labels;
    int row = 0;
    for (const auto &[text, input] : rows) {
        auto *label = new QLabel(this);
        labels.append({label, text});
        grid->addWidget(label, row, 0);
        if (input)
            grid->addWidget(input, row++, 2);
    }
    auto *coefficientGrid = new QGridLayout;
    // A nested grid takes no spacing of its own from the style: a' b' c' would touch their fields.
    coefficientGrid->setHorizontalSpacing(6);
    const char *names[3] = {"COEF_A", "COEF_B", "COEF_C"};
    const QString coefficientNames[3] = {QStringLiteral("a'"), QStringLiteral("b'"), QStringLiteral("c'")};
    for (int i = 0; i < 3; ++i) {
        coefficients[i] = decimalBox(this, names[i]);
        coefficientGrid->addWidget(new QLabel(coefficientNames[i], this), i, 0);
        coefficientGrid->addWidget(coefficients[i], i, 1);
    }
    grid->addLayout(coefficientGrid, row++, 2);
    auto *send = new QPushButton(this);
    send->setObjectName(QStringLiteral("PB_SEND"));
    send->setFont(bold(send->font()));
    grid->addWidget(send, row, 2);
    top->addLayout(grid, 1, 0);

    auto *picture = new ThemedSvgPicture(QStringLiteral(":/img/img/secondorder.svg"), QStringLiteral("#2e3440"), this);
    picture->setObjectName(QStringLiteral("SO_PICTURE"));
    // It scales to the room the form leaves, and never widens the page.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture->setMinimumSize(50, 50);
    picture->setMaximumSize(954, 554);
    top->addWidget(picture, 1, 3);
    // A tall page leaves its room below the form, not above it.
    top->setRowStretch(2, 1);

    connect(send, &QPushButton::pressed, this, &SubModSecondOrder::sendCalibData);
    popupNotifier = new notifier(this);
    followLanguage(this, [this, labels, send] {
        enabledBox->setText(tr("Enabled"));
        for (const auto &[label, text] : labels)
            label->setText(tr(text));
        send->setText(tr("SEND"));
    });
}

SubModSecondOrder::~SubModSecondOrder() = default;

void SubModSecondOrder::onDevParamsChanged(OrlaParams params)
{
    // The width is stored before the shown check, so the refusal rules use the latest board even
    // when its second-order record is not shown.
    sensorWidth = int(params.imageWidth);
    const SecondOrderParams &record = params.secondOrder;
    if (!CorrectionPanels::secondOrderShown(record))
        return;
    // Only differing widgets are written, so an unchanged record emits nothing.
    auto setInt = [](QSpinBox *box, int v) {
        // A value from the board replaces what was typed, so an earlier unreadable entry no longer
        // blocks SEND.
        dynamic_cast<TypedText &>(*box).forgetTyped();
        if (box->value() != v)
            box->setValue(v);
    };
    auto setReal = [](QDoubleSpinBox *box, float v) {
        dynamic_cast<TypedText &>(*box).forgetTyped();
        if (box->value() != double(v))
            box->setValue(double(v));
    };
    setInt(lowerBound, record.lowerBound);
    setInt(upperBound, record.upperBound);
    setReal(ratio, record.ratio);
    setReal(firstOrderCenter, record.firstOrderCenter);
    setReal(secondOrderCenter, record.secondOrderCenter);
    for (int i = 0; i < 3; ++i)
        setReal(coefficients[i], record.coefficients.at(i));
    if (enabledBox->isChecked() != record.isEnabled)
        enabledBox->setChecked(record.isEnabled);
}

void SubModSecondOrder::sendCalibData()
{
    // The first spin box child with unreadable text stops the send, and the popup names it by
    // object name, such as SO_LB. A spin box that is not a TypedText counts as readable.
    for (const QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>()) {
        const auto *typed = dynamic_cast<const TypedText *>(box);
        const QString text = typed ? typed->unreadable() : QString();
        if (!text.isEmpty()) {
            popupNotifier->popup(tr("Nothing was sent: %1 holds \"%2\", which is no number it can take.")
                                     .arg(box->objectName(), text));
            return;
        }
    }
    // The numbers are checked against each other and the sensor width only once every box holds
    // its typed value.
    const QString refusal = CorrectionPanels::secondOrderRefusal(
        {lowerBound->value(), upperBound->value(), ratio->value(), firstOrderCenter->value(),
         secondOrderCenter->value()},
        sensorWidth);
    if (!refusal.isEmpty()) {
        popupNotifier->popup(refusal);
        return;
    }
    // Revision 1 is sent as a fixed value, and the double box values are narrowed to float for the
    // request.
    emit requestSendCalibData(1, lowerBound->value(), upperBound->value(), float(ratio->value()),
                              float(firstOrderCenter->value()), float(secondOrderCenter->value()),
                              float(coefficients[0]->value()), float(coefficients[1]->value()),
                              float(coefficients[2]->value()), enabledBox->isChecked());
}

void SubModSecondOrder::onSent(bool written)
{
    popupNotifier->popup(written ? tr("Second order calibration data sent")
                                 : tr("Second order calibration data not sent: the device did not take it."));
}
