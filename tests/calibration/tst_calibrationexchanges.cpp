/*
 * Tests the serial exchanges for calibration data against ScriptedBoard, a CalibrationLink that
 * records every line sent and answers from a script. The cases cover writing the wavelength
 * polynomial with SPCC and confirming it by reading it back with GPCC, and refusing unusable table
 * rows before anything is sent. They also cover the four fixed calibration points sent as WLA
 * frames followed by SAVC, reading the stored polynomial, the SADV fallback from form 3 down to
 * form 1, and initialising the flash.
 */
#include "CalibrationExchanges.h"

#include <QtTest>

#include <memory>

using namespace CalibrationExchanges;

namespace
{
// A board that answers from a script: each sent line may queue answers.
class ScriptedBoard : public CalibrationLink
{
public:
    // By default no line gets an answer, which the code under test meets as silence.
    std::function<QList<QByteArray>(const QByteArray &)> answer = [](const QByteArray &) {
        return QList<QByteArray>{};
    };
    // Every send in order; a refused send leaves an empty entry, so indices still count attempts.
    QList<QByteArray> sent;
    // Answers queued by sends and not yet read, handed out first in, first out.
    QList<QByteArray> pending;
    // What awaitAcknowledgement returns when the last line matches no entry of silentOn.
    bool acknowledges = true;
    // Lines starting with one of these get no acknowledgement ("WLA" mutes all four points).
    QStringList silentOn;
    int failSendNumber = -1; // 0-based index of a send the port refuses
    // Set once the code under test asks for LF-separated lines.
    bool lfSeparator = false;

    bool send(const QByteArray &line) override
    {
        // The check uses the number of earlier sends, so with failSendNumber 0 the very first line
        // is refused.
        if (sent.size() == failSendNumber) {
            sent << QByteArray();
            return false;
        }
        sent << line;
        // The script's answers for this line are appended behind any that are still unread.
        pending << answer(line);
        return true;
    }
    // The wait argument is ignored; an empty queue returns nullopt at once, so the caller gets no
    // answer.
    std::optional<QByteArray> nextAnswer(int) override
    {
        if (pending.isEmpty())
            return std::nullopt;
        return pending.takeFirst();
    }
    bool awaitAcknowledgement() override
    {
        // Only the most recent line decides the acknowledgement, matched by prefix.
        const QString last = QString::fromLatin1(sent.isEmpty() ? QByteArray() : sent.last());
        for (const QString &word : silentOn)
            if (last.startsWith(word))
                return false;
        return acknowledges;
    }
    // No waiting, so the tests run without delays.
    void pause(int) override {}
    void useLfSeparator() override { lfSeparator = true; }
};
} // namespace

class TestCalibrationExchanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polynomialWriteAndReadBackTail();
    void refusedPolynomialSendsNothing();
    void rowThatIsNotAPointSendsNothing_data();
    void rowThatIsNotAPointSendsNothing();
    void failedPortWriteIsNotReportedAsSaved();
    void polynomialSavedOnlyWhenReadBack_data();
    void polynomialSavedOnlyWhenReadBack();
    void pointsStoredAsTyped_data();
    void pointsStoredAsTyped();
    void fixedPointsDependOnSavcAcknowledgement_data();
    void fixedPointsDependOnSavcAcknowledgement();
    void fixedPointsCheckedBeforeSending_data();
    void fixedPointsCheckedBeforeSending();
    void readDevice_data();
    void readDevice();
    void advancedFallback_data();
    void advancedFallback();
    void initFlashDefaults();
};

// A board that keeps the last SPCC line and gives it back on GPCC, as the
// simulated board does.
void keepWrittenPolynomial(ScriptedBoard &board)
{
    // Starts with another polynomial, so a GPCC before any write returns something other than the
    // new one.
    auto stored = std::make_shared<QByteArray>("1 2 3.400000E+02 5.000000E-01 2 0.0 1400.0 340.0 1040.0");
    board.answer = [stored](const QByteArray &line) {
        // Keeps the text after "SPCC ", trimmed of the trailing space and line end, so GPCC gives
        // it back in that form.
        if (line.startsWith("SPCC "))
            *stored = line.mid(5).trimmed();
        // Only an exact GPCC line ending in CR LF gets the stored polynomial back.
        if (line == "GPCC\r\n")
            return QList<QByteArray>{"GPCC " + *stored + "\r\n"};
        return QList<QByteArray>{};
    };
}

void TestCalibrationExchanges::polynomialWriteAndReadBackTail()
{
    ScriptedBoard board;
    keepWrittenPolynomial(board);
    // Pixels 100 and 200 with wavelengths 360 and 370 at degree 1 give 350 + 0.1 x.
    QCOMPARE(writePolynomial(board, {{100, 200}, {360, 370}}, 1),
             QStringLiteral("polynomial correction saved to flash"));
    // readBackTail adds the four queries GSWC, GSOC, GADE and GADV after the write's own SPCC and
    // GPCC; with 59 it also asks for LF separators, with 60 it does not.
    readBackTail(board, 59);
    // The SPCC line holds format 1, the coefficient count, the coefficients in %E form, the point
    // count, then all pixels followed by all wavelengths, and ends with a space before CR LF.
    QCOMPARE(board.sent, (QList<QByteArray>{"SPCC 1 2 3.500000E+02 1.000000E-01 2 100.0 200.0 360.0 370.0 \r\n",
                                            "GPCC\r\n", "GSWC\r\n", "GSOC\r\n", "GADE\r\n", "GADV\r\n"}));
    QVERIFY(board.lfSeparator);
    ScriptedBoard newer;
    readBackTail(newer, 60);
    QVERIFY(!newer.lfSeparator);
}

void TestCalibrationExchanges::refusedPolynomialSendsNothing()
{
    ScriptedBoard board;
    // One point cannot give a degree 3 fit, and no points give none; both are refused with the
    // same message and nothing is sent.
    QCOMPARE(writePolynomial(board, {{0}, {0}}, 3), QStringLiteral("Unable to calculate polynomial. Please try again"));
    QCOMPARE(writePolynomial(board, {}, 3), QStringLiteral("Unable to calculate polynomial. Please try again"));
    QVERIFY(board.sent.isEmpty());
}

// A row left as Add Value made it ("-") or half typed is not the point (0, 0).
void TestCalibrationExchanges::rowThatIsNotAPointSendsNothing_data()
{
    // namedRow is the 1-based row number the message must name.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("namedRow");
    const QStringList a{"100", "390.2"}, b{"300", "450.7"}, c{"500", "509.9"}, d{"700", "568.4"};
    // The rows a, b, c and d are valid, so only the one bad row blocks the write.
    QTest::newRow("empty row added last") << QList<QStringList>{a, b, c, d, {"-", "-"}} << 5;
    QTest::newRow("wavelength missing") << QList<QStringList>{a, {"300", ""}, c, d} << 2;
    QTest::newRow("pixel not a number") << QList<QStringList>{a, b, {"5OO", "509.9"}, d} << 3;
    QTest::newRow("row without cells") << QList<QStringList>{{}, a, b, c, d} << 1;
}

void TestCalibrationExchanges::rowThatIsNotAPointSendsNothing()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, namedRow);
    ScriptedBoard board;
    keepWrittenPolynomial(board);
    const QString message = writePolynomial(board, WavelengthCalibration::tablePoints(rows), 3);
    QVERIFY2(message.contains(QStringLiteral("Row %1 ").arg(namedRow)), qPrintable(message));
    QVERIFY(board.sent.isEmpty());

    // The same points without the bad row are written and confirmed.
    rows.removeAt(namedRow - 1);
    QCOMPARE(writePolynomial(board, WavelengthCalibration::tablePoints(rows), 2),
             QStringLiteral("polynomial correction saved to flash"));
    // With four points at degree 2, the SPCC line carries three coefficients, one more than the
    // degree.
    QVERIFY(board.sent.first().startsWith("SPCC 1 3 "));
}

void TestCalibrationExchanges::failedPortWriteIsNotReportedAsSaved()
{
    ScriptedBoard board;
    // The SPCC line itself is refused by the port, so no success may be claimed.
    board.failSendNumber = 0;
    QVERIFY(writePolynomial(board, {{100, 200}, {360, 370}}, 1) !=
            QStringLiteral("polynomial correction saved to flash"));
}

// What GPCC gives back after the write of 350 + 0.1 x through (100, 360) and
// (200, 370); only the same polynomial counts as saved.
void TestCalibrationExchanges::polynomialSavedOnlyWhenReadBack_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QString>("message");
    const QString saved = QStringLiteral("polynomial correction saved to flash");
    const QString unconfirmed = QString::fromLatin1(polynomialNotConfirmedMessage);
    // Returned exactly as written, the same polynomial counts as saved.
    QTest::newRow("given back") << QList<QByteArray>{"GPCC 1 2 3.500000E+02 1.000000E-01 2 100.0 200.0 360.0 370.0\r\n"}
                                << saved;
    // A stray piece before the reply is skipped, and the values are compared as numbers, not as
    // text.
    QTest::newRow("given back in other digits, after a stray piece")
        << QList<QByteArray>{"OK", "GPCC 1 2 350 0.1000000 2 100.000000 200.000000 360.000000 370.000000\r\n"} << saved;
    QTest::newRow("silence") << QList<QByteArray>{} << unconfirmed;
    QTest::newRow("the old polynomial")
        << QList<QByteArray>{"GPCC 1 2 3.400000E+02 5.000000E-01 2 0.0 1400.0 340.0 1040.0\r\n"} << unconfirmed;
    // 350.01 against 350 is enough to count as a different polynomial.
    QTest::newRow("a coefficient off in the fifth digit")
        << QList<QByteArray>{"GPCC 1 2 3.500100E+02 1.000000E-01 2 100.0 200.0 360.0 370.0\r\n"} << unconfirmed;
    QTest::newRow("a point missing") << QList<QByteArray>{"GPCC 1 2 3.500000E+02 1.000000E-01 1 100.0 360.0\r\n"}
                                     << unconfirmed;
    // Even an extra zero coefficient makes the read-back differ.
    QTest::newRow("a third coefficient")
        << QList<QByteArray>{"GPCC 1 3 3.500000E+02 1.000000E-01 0.0 2 100.0 200.0 360.0 370.0\r\n"} << unconfirmed;
    QTest::newRow("another format version") << QList<QByteArray>{"GPCC 2 2 350 0.1\r\n"} << unconfirmed;
}

void TestCalibrationExchanges::polynomialSavedOnlyWhenReadBack()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, message);
    ScriptedBoard board;
    // Only the GPCC query gets the row's answers; SPCC gets none.
    board.answer = [&](const QByteArray &line) { return line == "GPCC\r\n" ? answers : QList<QByteArray>{}; };
    QCOMPARE(writePolynomial(board, {{100, 200}, {360, 370}}, 1, 50), message);
    // The read-back GPCC must be the second line sent, straight after SPCC.
    QCOMPARE(board.sent.value(1), QByteArray("GPCC\r\n"));
}

// A board as the protocol describes it: SPCC's numbers read into floats,
// GPCC answering them with "%e" and "%f".
void keepPolynomialAsFloats(ScriptedBoard &board)
{
    auto stored = std::make_shared<QByteArray>();
    board.answer = [stored](const QByteArray &line) {
        if (line.startsWith("SPCC ")) {
            // The fields are the format, the coefficient count, that many coefficients, the point
            // count and then the points; simplified drops the CR LF and the trailing space before
            // the split.
            const QList<QByteArray> fields = line.mid(5).simplified().split(' ');
            const int count = fields.at(1).toInt();
            QByteArrayList text{fields.at(0), fields.at(1)};
            for (int i = 0; i < count; ++i)
                text << QByteArray::number(fields.at(2 + i).toFloat(), 'e', 6);
            text << fields.at(2 + count);
            // The points likewise pass through a float and come back with six decimals.
            for (int i = 3 + count; i < fields.size(); ++i)
                text << QByteArray::number(fields.at(i).toFloat(), 'f', 6);
            *stored = text.join(' ');
        }
        if (line == "GPCC\r\n")
            return QList<QByteArray>{"GPCC " + *stored + "\r\n"};
        return QList<QByteArray>{};
    };
}

// The board keeps each point as a float: CALIBRATE stores the table's
// points, not their first decimal, so a later refit through them (the
// auto-calibration's) starts from the calibration the user made.
void TestCalibrationExchanges::pointsStoredAsTyped_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("degree");
    QTest::newRow("hundredths") << QList<QStringList>{{"100.25", "390.07"}, {"600", "640"}, {"1200.75", "940.13"}} << 2;
    QTest::newRow("whole numbers") << QList<QStringList>{{"100", "360"}, {"200", "370"}} << 1;
    QTest::newRow("many digits") << QList<QStringList>{{"12.3456", "346.17283"},
                                                       {"640.5", "660.25"},
                                                       {"1275.0625", "977.53125"}}
                                 << 2;
}

void TestCalibrationExchanges::pointsStoredAsTyped()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, degree);
    ScriptedBoard board;
    keepPolynomialAsFloats(board);
    const WavelengthCalibration::TablePoints points = WavelengthCalibration::tablePoints(rows);
    QCOMPARE(writePolynomial(board, points, degree), QStringLiteral("polynomial correction saved to flash"));
    const ReadOutcome stored = readStoredPolynomial(board);
    // The stored polynomial must read successfully and hold one pixel per table row.
    QCOMPARE(stored.kind, ReadOutcome::Read);
    QCOMPARE(stored.polynomial.pixels.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Comparing against the typed text converted to float allows for the board's float
        // rounding and nothing more.
        QCOMPARE(stored.polynomial.pixels.at(i), rows.at(i).at(0).toFloat());
        QCOMPARE(stored.polynomial.lambdas.at(i), rows.at(i).at(1).toFloat());
    }
}

// SAVC goes out only after the board confirmed every point; its own
// acknowledgement decides "saved".
void TestCalibrationExchanges::fixedPointsDependOnSavcAcknowledgement_data()
{
    QTest::addColumn<QStringList>("silentOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("sent");
    const QStringList all{"WLA0", "WLA1", "WLA2", "WLA3", "SAVC"};
    // With every line acknowledged, the four WLA lines and SAVC all go out.
    QTest::newRow("acknowledged") << QStringList{} << "Lambda/Pix values saved to flash" << all;
    // A silent SAVC still sends all five lines, but the write is reported as failed.
    QTest::newRow("SAVC silent") << QStringList{"SAVC"}
                                 << "Unable to save lambda/pix values to flash. Please try again" << all;
    // The WLA prefix silences every point, so sending stops after WLA0 and SAVC never goes out.
    QTest::newRow("no point confirmed")
        << QStringList{"WLA"}
        << "The device did not confirm calibration point 1 of 4: points 1 to 4 were not stored, and nothing was "
           "saved to flash. Please try again"
        << QStringList{"WLA0"};
    // The first unconfirmed point ends the sequence: WLA2 is sent, WLA3 and SAVC are not.
    QTest::newRow("third point not confirmed")
        << QStringList{"WLA2"}
        << "The device did not confirm calibration point 3 of 4: points 3 to 4 were not stored, and nothing was "
           "saved to flash. Please try again"
        << QStringList{"WLA0", "WLA1", "WLA2"};
}

void TestCalibrationExchanges::fixedPointsDependOnSavcAcknowledgement()
{
    QFETCH(QStringList, silentOn);
    QFETCH(QString, message);
    QFETCH(QStringList, sent);
    ScriptedBoard board;
    board.silentOn = silentOn;
    const QString said = writeFixedPoints(board, {"436", "488", "546", "612"}, {440, 575, 705, 875});
    QVERIFY2(said.startsWith(message), qPrintable(said));
    QStringList words;
    for (const QByteArray &line : board.sent)
        words << QString::fromLatin1(line.left(4));
    QCOMPARE(words, sent);
}

// Every value is checked before anything goes out; decimals are rounded to
// the nanometre the board keeps, and the message says what was written.
void TestCalibrationExchanges::fixedPointsCheckedBeforeSending_data()
{
    QTest::addColumn<QStringList>("wavelengths");
    QTest::addColumn<QList<int>>("pixels");
    QTest::addColumn<QByteArray>("secondFrame"); // empty: refused
    QTest::addColumn<QString>("said");
    const QList<int> pixels{440, 450, 705, 875};
    // The expected second frame is given with an explicit length of 10 because it holds raw bytes
    // after WLA1.
    QTest::newRow("decimals rounded up") << QStringList{"436", "487.6", "546", "612"} << pixels
                                         << QByteArray("WLA1\xC2\x01\xE8\x01\r\n", 10)
                                         << "488 nm (rounded from 487.6) at pixel 450";
    // Spaces around a value are accepted, and a decimal of .4 rounds down.
    QTest::newRow("decimals rounded down")
        << QStringList{"436", " 487.4 ", "546", "612"} << pixels << QByteArray("WLA1\xC2\x01\xE7\x01\r\n", 10)
        << "487 nm (rounded from 487.4) at pixel 450";
    // When nothing is rounded, the message just lists each wavelength with its pixel.
    QTest::newRow("whole numbers") << QStringList{"436", "488", "546", "612"} << pixels
                                   << QByteArray("WLA1\xC2\x01\xE8\x01\r\n", 10)
                                   << "436 nm at pixel 440\n488 nm at pixel 450";
    // A refusal names the 1-based position and the text as typed, in quotes.
    QTest::newRow("not a number") << QStringList{"436", "488", "x", "612"} << pixels << QByteArray()
                                  << "Lambda 3 \"x\"";
    QTest::newRow("empty") << QStringList{"436", "", "546", "612"} << pixels << QByteArray() << "Lambda 2 \"\"";
    // Zero is refused like a non-number, and so is 65536, one past the 16-bit range.
    QTest::newRow("zero") << QStringList{"0", "488", "546", "612"} << pixels << QByteArray() << "Lambda 1 \"0\"";
    QTest::newRow("beyond 16 bits") << QStringList{"436", "488", "546", "65536"} << pixels << QByteArray()
                                    << "Lambda 4 \"65536\"";
    // Pixels are checked against the same 16-bit range and named by their number in brackets.
    QTest::newRow("pixel beyond 16 bits") << QStringList{"436", "488", "546", "612"} << QList<int>{440, 450, 705, 70000}
                                          << QByteArray() << "Pixel 4 (70000)";
}

void TestCalibrationExchanges::fixedPointsCheckedBeforeSending()
{
    QFETCH(QStringList, wavelengths);
    QFETCH(QList<int>, pixels);
    QFETCH(QByteArray, secondFrame);
    QFETCH(QString, said);
    ScriptedBoard board;
    const QString message = writeFixedPoints(board, wavelengths, pixels);
    QVERIFY2(message.contains(said), qPrintable(message));
    // For a refused set nothing at all may have been sent, and the message must say so.
    if (secondFrame.isEmpty()) {
        QVERIFY(board.sent.isEmpty());
        QVERIFY(message.contains(QStringLiteral("Nothing was written")));
        return;
    }
    QVERIFY(message.startsWith(QStringLiteral("Lambda/Pix values saved to flash\n")));
    // A valid set sends four WLA frames and SAVC, and the second frame must match byte for byte.
    QCOMPARE(board.sent.size(), 5);
    QCOMPARE(board.sent.at(1), secondFrame);
}

void TestCalibrationExchanges::readDevice_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("points");
    QTest::newRow("reply after a stray piece")
        << QList<QByteArray>{"OK", "GPCC 1 2 1.0 2.0 2 100 200 400 500\r\n"} << int(ReadOutcome::Read) << 2;
    // With no answer the read reports TimedOut and no points.
    QTest::newRow("silence") << QList<QByteArray>{} << int(ReadOutcome::TimedOut) << 0;
    QTest::newRow("other version") << QList<QByteArray>{"GPCC 2 1 1"} << int(ReadOutcome::Ignored) << 0;
    // A reply claiming more than 255 coefficients is ignored rather than read, like one in another
    // format version.
    QTest::newRow("count over 255") << QList<QByteArray>{"GPCC 1 300"} << int(ReadOutcome::Ignored) << 0;
}

void TestCalibrationExchanges::readDevice()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, kind);
    QFETCH(int, points);
    ScriptedBoard board;
    board.answer = [&](const QByteArray &) { return answers; };
    const ReadOutcome outcome = readStoredPolynomial(board, 50);
    // Reading sends exactly one GPCC query, whatever comes back.
    QCOMPARE(board.sent, (QList<QByteArray>{"GPCC\r\n"}));
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.polynomial.pixels.size(), points);
}

void TestCalibrationExchanges::advancedFallback_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("finalForm");
    QTest::addColumn<int>("lines");
    QTest::newRow("form 3 taken") << 0 << 3 << 1;
    QTest::newRow("form 3 refused") << 1 << 2 << 2;
    QTest::newRow("forms 3 and 2 refused") << 2 << 1 << 3;
    QTest::newRow("every form refused") << 3 << 0 << 3;
}

void TestCalibrationExchanges::advancedFallback()
{
    QFETCH(int, refusals);
    QFETCH(int, finalForm);
    QFETCH(int, lines);
    ScriptedBoard board;
    int refused = 0;
    // Each line sent takes the next answer, so the first `refusals` lines are answered "not
    // supported" and the rest "OK".
    board.answer = [&](const QByteArray &) {
        return refused++ < refusals ? QList<QByteArray>{"not supported"} : QList<QByteArray>{"OK"};
    };
    FactoryFlash::AdvancedValues values;
    values.typeCode = 3;
    values.laserNm = 785.1234f;
    // Form 3 is tried first, then 2, then 1, with one line sent per form tried; the return is the
    // form the board took, or 0 when all three were refused.
    QCOMPARE(writeAdvancedParameters(board, values), finalForm);
    QCOMPARE(board.sent.size(), lines);
    // Form 3 carries the laser wavelength with four decimals; form 2 gives it rounded to a whole
    // nanometre, 785.
    QCOMPARE(board.sent.first(), QByteArray("SADV 3 3 0 0 0 0 785.1234\r\n"));
    if (lines > 1)
        QCOMPARE(board.sent.at(1), QByteArray("SADV 2 3 0 0 0 0 785\r\n"));
}

void TestCalibrationExchanges::initFlashDefaults()
{
    ScriptedBoard board;
    // Only form 3 of SADV is refused, so initFlash must fall back to form 2; no other line gets
    // any answer.
    board.answer = [](const QByteArray &line) {
        return line.startsWith("SADV 3") ? QList<QByteArray>{"not supported"} : QList<QByteArray>{};
    };
    FlashSetup setup;
    setup.camera = "IMX464";
    setup.serial = "AB 123";
    setup.advanced.laserNm = 785.1234f;
    QCOMPARE(initFlash(board, setup), QStringLiteral("FLASH initialized."));
    // Initialising must start with SFFR 1 18 18.
    QCOMPARE(board.sent.first(), QByteArray("SFFR 1 18 18\r\n"));
    // The serial "AB 123" must show up as exactly this WTX3 line.
    QVERIFY(board.sent.contains("WTX3AB      \r\n"));
    // No SBLV 0 line may be sent during initialisation.
    QVERIFY(!board.sent.contains("SBLV 0\r\n"));
    const int sadv3 = int(board.sent.indexOf("SADV 3 0 0 0 0 0 785.1234\r\n"));
    // SADV 3 must be found after at least one other line, and its refusal must be followed at once
    // by SADV 2 with the wavelength rounded.
    QVERIFY(sadv3 > 0);
    QCOMPARE(board.sent.at(sadv3 + 1), QByteArray("SADV 2 0 0 0 0 0 785\r\n"));
    // The last step reads the advanced values back with GADV.
    QCOMPARE(board.sent.last(), QByteArray("GADV\r\n"));

    ScriptedBoard lost;
    // With the first line refused, initFlash reports failure.
    lost.failSendNumber = 0;
    QCOMPARE(initFlash(lost, setup), QStringLiteral("Unable to initialize FLASH. Please try again"));
}

// QTEST_GUILESS_MAIN creates only a core application, since nothing here uses widgets.
QTEST_GUILESS_MAIN(TestCalibrationExchanges)
#include "tst_calibrationexchanges.moc"
