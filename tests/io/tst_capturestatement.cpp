/*
 * Checks how CaptureStatement turns the capture conditions and capture requests carried by a list
 * of spectrum columns into the text of a file header value and of a report value. Each data row
 * builds one column per list entry, with std::nullopt standing for a graph opened from a file or
 * computed, then compares fileText and reportText for several Settings with the expected strings.
 * The rows pin down one rule: a value shared by every graph is written plainly, and otherwise the
 * file lists the values as "per graph in order: a; b". The report then gives a fixed phrase
 * instead of a list, and says "unknown" when no graph carries the setting.
 */
#include "CaptureStatement.h"
#include "IoTestSupport.h"

#include <QtTest>

#include <optional>

using Conditions = QList<std::optional<CaptureConditions>>;
// Registers the list of optional conditions so QTest::addColumn and QFETCH can carry it as a data
// column; Requests below is registered the same way.
Q_DECLARE_METATYPE(Conditions)
using Requests = QList<std::optional<CaptureRequest>>;
Q_DECLARE_METATYPE(Requests)

namespace
{

// Makes one column per entry, all with the same name and the single point (400, 1), so that rows
// differ only in the conditions each graph was taken with.
QList<SpectrumColumn> columnsTakenWith(const Conditions &conditions)
{
    QList<SpectrumColumn> columns;
    for (const std::optional<CaptureConditions> &taken : conditions)
        columns << SpectrumColumn{QStringLiteral("graph"), {400}, {1}, taken};
    return columns;
}

// Both share gain 2 and differ in exposure, so a row can make one setting differ between graphs
// while the other agrees.
const CaptureConditions at100{100, 2};
const CaptureConditions at150{150, 2};

} // namespace

class TstCaptureStatement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statements_data();
    void statements();
    void requestStatements_data();
    void requestStatements();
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
    // Only exposure differs here, so only exposure is listed per graph while gain stays the plain
    // "2"; the report gives a phrase, not the list.
    QTest::newRow("two exposures, one gain") << Conditions{at100, at150} << "per graph in order: 100; 150"
                                             << "2"
                                             << "differs between graphs";
    // A single unknown graph is enough to list a setting per graph even where the known values
    // agree, as gain 2 shows; the report says so instead of picking a value.
    QTest::newRow("a capture and an opened file")
        << Conditions{at100, std::nullopt} << "per graph in order: 100; unknown"
        << "per graph in order: 2; unknown"
        << "not known for every graph";
    // With no graph carrying conditions, or no graph at all, each text is the plain "unknown", not
    // a per-graph list.
    QTest::newRow("opened or computed only") << Conditions{std::nullopt, std::nullopt} << "unknown"
                                             << "unknown"
                                             << "unknown";
    QTest::newRow("nothing") << Conditions{} << "unknown"
                             << "unknown"
                             << "unknown";
    // The float values must come out as the short decimals 12.5 and 1.1, with no float round-off
    // digits.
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

namespace
{

// Starts from a board-source request named "Lamp" and adds a Smart Source; the expected rows show
// that excitation then reads "Smart Source" and the source name is the Smart Source's own, never
// "Lamp".
CaptureRequest smartSource(const QString &name, int pwm, int periodUs)
{
    CaptureRequest request = captureRequest(0, QStringLiteral("Lamp"));
    request.smartSource = {2, name, pwm, periodUs};
    return request;
}

} // namespace

// The source and the series mode come from the request each spectrum
// answered: a spectrum read from a file or computed has none.
void TstCaptureStatement::requestStatements_data()
{
    QTest::addColumn<Requests>("requests");
    QTest::addColumn<QString>("excitation");
    QTest::addColumn<QString>("captureMode");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("reportExcitation");
    const CaptureRequest laser = captureRequest(1, QStringLiteral("Laser 785"));
    // Source id -1 means unlit, which the expected texts show as "None".
    const CaptureRequest unlit = captureRequest(-1, QString());
    QTest::newRow("a lit single shot") << Requests{laser} << "Laser 785"
                                       << "single shot"
                                       << "none"
                                       << "Laser 785";
    QTest::newRow("no source") << Requests{unlit} << "None"
                               << "single shot"
                               << "none"
                               << "None";
    // A copy of the laser request switched to live mode; the expectations show a live feed is
    // stated as a single shot.
    QTest::newRow("live feed is a single shot") << Requests{[&] {
        CaptureRequest live = laser;
        live.seriesMode = SeriesMode::Live;
        return live;
    }()} << "Laser 785"
                                                << "single shot"
                                                << "none"
                                                << "Laser 785";
    // Held equals length, so the series ran to its end and the mode text has no "stopped after"
    // part.
    QTest::newRow("a whole series") << Requests{cyclicRequest(5, 1500, 5)} << "None"
                                    << "cyclic 5 shots 1500ms rest"
                                    << "none"
                                    << "None";
    QTest::newRow("stopped after 2") << Requests{cyclicRequest(5, 1500, 2)} << "None"
                                     << "cyclic 5 shots 1500ms rest, stopped after 2 shots"
                                     << "none"
                                     << "None";
    // Even zero held captures adds the "stopped after" part, giving "stopped after 0 shots".
    QTest::newRow("stopped before any capture") << Requests{cyclicRequest(5, 1500, 0)} << "None"
                                                << "cyclic 5 shots 1500ms rest, stopped after 0 shots"
                                                << "none"
                                                << "None";
    QTest::newRow("Smart Source") << Requests{smartSource(QStringLiteral("UV 365"), 40, 1000)} << "Smart Source"
                                  << "single shot"
                                  << "UV 365"
                                  << "Smart Source";
    // Both graphs were lit by the same laser, so excitation stays plain while the differing
    // capture modes are listed per graph.
    QTest::newRow("a series and a single shot")
        << Requests{cyclicRequest(5, 1500, 2, 1, QStringLiteral("Laser 785")), laser} << "Laser 785"
        << "per graph in order: cyclic 5 shots 1500ms rest, stopped after 2 shots; single shot"
        << "none"
        << "Laser 785";
    QTest::newRow("lit and unlit") << Requests{laser, unlit} << "per graph in order: Laser 785; None"
                                   << "single shot"
                                   << "none"
                                   << "differs between graphs";
    // A board source has no source name and shows "none", so mixing it with a Smart Source lists
    // "UV 365; none".
    QTest::newRow("Smart Source and a board source")
        << Requests{smartSource(QStringLiteral("UV 365"), 40, 1000), laser}
        << "per graph in order: Smart Source; Laser 785"
        << "single shot"
        << "per graph in order: UV 365; none"
        << "differs between graphs";
    QTest::newRow("a capture and an opened file") << Requests{laser, std::nullopt}
                                                  << "per graph in order: Laser 785; unknown"
                                                  << "per graph in order: single shot; unknown"
                                                  << "per graph in order: none; unknown"
                                                  << "not known for every graph";
    QTest::newRow("opened or computed only") << Requests{std::nullopt} << "unknown"
                                             << "unknown"
                                             << "unknown"
                                             << "unknown";
}

void TstCaptureStatement::requestStatements()
{
    QFETCH(Requests, requests);
    using CaptureStatement::Setting;
    QList<SpectrumColumn> columns;
    // Conditions are left empty and only the fifth member, the request, is set, so these settings
    // come from the request alone.
    for (const std::optional<CaptureRequest> &request : requests)
        columns << SpectrumColumn{QStringLiteral("graph"), {400}, {1}, std::nullopt, request};
    QTEST(CaptureStatement::fileText(columns, Setting::Excitation), "excitation");
    QTEST(CaptureStatement::fileText(columns, Setting::CaptureMode), "captureMode");
    QTEST(CaptureStatement::fileText(columns, Setting::SourceName), "sourceName");
    QTEST(CaptureStatement::reportText(columns, Setting::Excitation), "reportExcitation");
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstCaptureStatement)
#include "tst_capturestatement.moc"
