#include "CaptureStatement.h"

#include <QtTest>

#include <optional>

using Conditions = QList<std::optional<CaptureConditions>>;
Q_DECLARE_METATYPE(Conditions)

namespace
{

QList<SpectrumColumn> columnsTakenWith(const Conditions &conditions)
{
    QList<SpectrumColumn> columns;
    for (const std::optional<CaptureConditions> &taken : conditions)
        columns << SpectrumColumn{QStringLiteral("graph"), {400}, {1}, taken};
    return columns;
}

const CaptureConditions at100{100, 2};
const CaptureConditions at150{150, 2};

} // namespace

class TstCaptureStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statements_data();
    void statements();
};

void TstCaptureStatement::statements_data()
{
    QTest::addColumn<Conditions>("conditions");
    QTest::addColumn<QString>("fileExposure");
    QTest::addColumn<QString>("fileGain");
    QTest::addColumn<QString>("reportExposure");
    QTest::newRow("one capture") << Conditions{at100} << "100"
                                 << "2"
                                 << "100";
    QTest::newRow("same settings") << Conditions{at100, at100} << "100"
                                   << "2"
                                   << "100";
    QTest::newRow("two exposures, one gain") << Conditions{at100, at150} << "per graph in order: 100; 150"
                                             << "2"
                                             << "differs between graphs";
    QTest::newRow("a capture and an opened file")
        << Conditions{at100, std::nullopt} << "per graph in order: 100; unknown"
        << "per graph in order: 2; unknown"
        << "not known for every graph";
    QTest::newRow("opened or computed only") << Conditions{std::nullopt, std::nullopt} << "unknown"
                                             << "unknown"
                                             << "unknown";
    QTest::newRow("nothing") << Conditions{} << "unknown"
                             << "unknown"
                             << "unknown";
    QTest::newRow("fractions") << Conditions{CaptureConditions{12.5f, 1.1f}} << "12.5"
                               << "1.1"
                               << "12.5";
}

void TstCaptureStatement::statements()
{
    QFETCH(Conditions, conditions);
    using CaptureStatement::Setting;
    const QList<SpectrumColumn> columns = columnsTakenWith(conditions);
    QTEST(CaptureStatement::fileText(columns, Setting::Exposure), "fileExposure");
    QTEST(CaptureStatement::fileText(columns, Setting::Gain), "fileGain");
    // The value of a comma-separated header line: a comma would split it.
    QVERIFY(!CaptureStatement::fileText(columns, Setting::Exposure).contains(QLatin1Char(',')));
    QTEST(CaptureStatement::reportText(columns, Setting::Exposure), "reportExposure");
}

QTEST_GUILESS_MAIN(TstCaptureStatement)
#include "tst_capturestatement.moc"
