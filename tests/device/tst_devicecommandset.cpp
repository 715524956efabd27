/*
 * Checks the exact bytes that DeviceCommandSet produces for each device command. This covers plain
 * ASCII lines, lines carrying binary values, clamped or range-limited arguments, float formats,
 * lines refused for being too long or inconsistent, and the timed factory configuration sequences.
 * Expected binary lines are written as hex and turned into bytes by bytes(), and register writes
 * are assembled by wvaWrite(). One test feeds an SSOC line back through AnswerParsers::parseGsoc
 * to confirm that every float survives the round trip, and another runs the encoders under a
 * German default locale.
 */
#include "AnswerParsers.h"
#include "DeviceCommandSet.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace DeviceCommandSet;

// Needed so that a FactorySequence can be a column type in factorySequences_data.
Q_DECLARE_METATYPE(DeviceCommandSet::FactorySequence)

namespace
{

// Turns a hex literal into raw bytes; QByteArray::fromHex skips characters that are not hex
// digits.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Builds a register write: "WVA", the register as one ASCII digit (0..9), the value bytes given in
// hex, then CR LF. For example, wvaWrite(2, "1400") is "WVA2" followed by the bytes 0x14 0x00 and
// CR LF.
QByteArray wvaWrite(int reg, const char *valueLe)
{
    return "WVA" + QByteArray(1, char('0' + reg)) + bytes(valueLe) + "\r\n";
}

// Returns n copies of value; used for the oversized 30-band SSWC inputs.
template <typename T> QList<T> repeated(int n, T value)
{
    QList<T> list;
    for (int i = 0; i < n; ++i)
        list.append(value);
    return list;
}

// n zero points, each of which prints as "0.0 " in an SPCC line; this is the basis of the 511- and
// 515-character counts.
QVector<double> zeros(int n)
{
    return QVector<double>(n, 0.0);
}

} // namespace

class TstDeviceCommandSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs an encoder's output with the exact expected bytes, and encode() compares them
    // whole, so line endings and spacing count.
    void encode_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("GADE") << encodeGADE() << QByteArray("GADE\r\n");
        QTest::newRow("RMMEM 7 bytes") << encodeRMMEM() << QByteArray("RMMEM\r\n");
        // JDFU is the only row here without a CR LF.
        QTest::newRow("JDFU without line end") << encodeJDFU() << QByteArray("JDFU");

        QTest::newRow("CPI no source") << encodeCPI(0) << QByteArray("CPI0\r\n");
        QTest::newRow("CPI source 2") << encodeCPI(3) << QByteArray("CPI3\r\n");
        // The digit is formed by adding the value to '0', so 10 comes out as ':', the character
        // after '9'.
        QTest::newRow("digit not range-checked") << encodeSIO(10) << QByteArray("SIO:\r\n");
        QTest::newRow("RMIO") << encodeRMIO(1) << QByteArray("RMIO1\r\n");
        // Both rows give "R321"; the rows show that a slot below 1 is sent as 1.
        QTest::newRow("R32 slot 0") << encodeR32(0) << QByteArray("R321\r\n");
        QTest::newRow("R32 slot -2") << encodeR32(-2) << QByteArray("R321\r\n");
        QTest::newRow("W32 slot 3") << encodeW32(3) << QByteArray("W323\r\n");

        QTest::newRow("SINT 30000 held") << encodeSINT(30000) << bytes("53494e54c05d0d0a");
        QTest::newRow("SINT 100") << encodeSINT(100) << bytes("53494e5464000d0a");
        // 2573 is 0x0A0D, whose two bytes read as CR LF. The expected bytes show the value written
        // as it is, with no escaping, ahead of the real CR LF.
        QTest::newRow("SINT CR LF value unescaped") << encodeSINT(2573) << bytes("53494e540d0a0d0a");
        QTest::newRow("SGDB 2500") << encodeSGDB(2500) << bytes("53474442c4090d0a");
        QTest::newRow("WLA 2 705 650") << encodeWLA(2, 705, 650) << bytes("574c4132c1028a020d0a");
        // 0x10005 keeps 0x0005 and 0x2FFFF keeps 0xFFFF: only the low 16 bits of each value go
        // out.
        QTest::newRow("WLA low 16 bits") << encodeWLA(0, 0x10005, 0x2FFFF) << bytes("574c41300500ffff0d0a");

        // UV8P holds its source at 0 or above and its percent to 0..100; PWMT raises a period of 0
        // to 1 and a negative source to 0; DACV raises negatives to 0.
        QTest::newRow("UV8P clamps") << encodeUV8P(-1, 150) << QByteArray("UV8P 0 100\r\n");
        QTest::newRow("UV8P negative percent") << encodeUV8P(2, -5) << QByteArray("UV8P 2 0\r\n");
        QTest::newRow("PWMT period 0") << encodePWMT(2, 0) << QByteArray("PWMT 2 1\r\n");
        QTest::newRow("PWMT negative source") << encodePWMT(-3, 500) << QByteArray("PWMT 0 500\r\n");
        QTest::newRow("DACV negatives") << encodeDACV(-1, -7) << QByteArray("DACV 0 0\r\n");

        QTest::newRow("SFFR") << encodeSFFR(true, 16, 12) << QByteArray("SFFR 1 16 12\r\n");
        QTest::newRow("LIVE off") << encodeLIVE(false) << QByteArray("LIVE 0\r\n");
        // The most negative 32-bit value must print in full, sign included.
        QTest::newRow("SNBR min") << encodeSNBR(std::numeric_limits<qint32>::min())
                                  << QByteArray("SNBR -2147483648\r\n");
        QTest::newRow("RMMEMB") << encodeRMMEMB(4294967295u, 64) << QByteArray("RMMEMB 4294967295 64\r\n");
        QTest::newRow("SADV1") << encodeSADV1(0, 1, 200, 1100, 2048) << QByteArray("SADV 1 0 1 200 1100 2048\r\n");
        QTest::newRow("SADV2") << encodeSADV2(3, 0, 200, 1100, 2048, 785)
                               << QByteArray("SADV 2 3 0 200 1100 2048 785\r\n");
        QTest::newRow("SADV3") << encodeSADV3(3, 0, 200, 1100, 2048, 785.5f)
                               << QByteArray("SADV 3 3 0 200 1100 2048 785.5000\r\n");

        // SSOC floats go out in exponent form with only the digits needed, such as 350.25 as
        // 3.5025E+02, and the last field is the enabled flag as 1.
        QTest::newRow("SSOC") << encodeSSOC(1, 400, 800, 0.5f, 350.25f, 700.5f, 1.0f, -0.002f, 3e-6f, true)
                              << QByteArray("SSOC 1 400 800 5E-01 3.5025E+02 7.005E+02 1E+00 -2E-03 3E-06 1\r\n");
        // SSWC prints its weights with six fixed decimals. Three bands take two cut-offs, the
        // three weight lists follow the cut-offs, and the enabled flag comes last.
        QTest::newRow("SSWC three bands")
            << encodeSSWC(1, 2, 3, {450, 600}, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, true)
            << QByteArray("SSWC 1 2 3 450 600 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000 0.700000 "
                          "0.800000 0.900000 1\r\n");
        QTest::newRow("SSWC no bands") << encodeSSWC(1, 0, 0, {}, {}, {}, {}, false) << QByteArray("SSWC 1 0 0 0\r\n");
        // SPCC layout in this row: 1, the coefficient count, the coefficients in six-decimal
        // exponent form, the point count, then both point lists with at least one decimal, and a
        // trailing space before CR LF. A true last argument makes the line SPTC instead.
        QTest::newRow("SPCC") << encodeSPCC({100, 900}, {375, 575}, {350, 0.25}, false)
                              << QByteArray("SPCC 1 2 3.500000E+02 2.500000E-01 2 100.0 900.0 375.0 575.0 \r\n");
        QTest::newRow("SPTC temporary") << encodeSPCC({512.25}, {600}, {-1.5e-7}, true)
                                        << QByteArray("SPTC 1 1 -1.500000E-07 1 512.25 600.0 \r\n");
        // The board keeps a float: a point's digits beyond the first decimal reach it, and no more.
        QTest::newRow("SPCC points as the board's floats")
            << encodeSPCC({100.25, 1204.123456789}, {532.07, 940}, {338, 0.5}, false)
            << QByteArray("SPCC 1 2 3.380000E+02 5.000000E-01 2 100.25 1204.1234 532.07 940.0 \r\n");
    }
    void encode()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded, expected);
    }

    void wva7GainCode_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<int>("code");
        // Gain codes as the rows fix them: 1.0 gives 8, 2.5 gives 20 and 3.99 gives 31, then 4.0
        // jumps to 80, 8.0 gives 96 and 15 gives 103. Anything below 1, negative or NaN gives the
        // same code as 1.0, and anything above 15, infinity included, gives the same code as 15.
        QTest::newRow("below 1") << 0.5f << 8;
        QTest::newRow("negative") << -3.0f << 8;
        QTest::newRow("not a number") << std::nanf("") << 8;
        QTest::newRow("1.0") << 1.0f << 8;
        QTest::newRow("2.5") << 2.5f << 20;
        QTest::newRow("3.99") << 3.99f << 31;
        QTest::newRow("4.0") << 4.0f << 80;
        QTest::newRow("7.9") << 7.9f << 95;
        QTest::newRow("8.0") << 8.0f << 96;
        QTest::newRow("15") << 15.0f << 103;
        QTest::newRow("above 15") << 40.0f << 103;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 103;
    }
    void wva7GainCode()
    {
        QFETCH(float, gain);
        QFETCH(int, code);
        // The code is the single byte right after WVA7, followed by a fixed three-byte tail.
        QCOMPARE(encodeWVA7(gain), "WVA7" + QByteArray(1, char(code)) + bytes("000d0a"));
    }

    // Lines the board could not take whole, or that would read past the
    // caller's lists, are not built at all.
    void refusedLines_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        const QList<float> w3{1, 2, 3};
        // Three bands take two cut-offs, as in the encode rows, so one cut-off is too few and the
        // line is not built.
        QTest::newRow("SSWC fewer cut-offs than bands") << encodeSSWC(1, 2, 3, {450}, w3, w3, w3, true);
        QTest::newRow("SSWC fewer weights than bands") << encodeSSWC(1, 2, 3, {450, 600}, w3, {1, 2}, w3, true);
        const QList<float> w30 = repeated(30, 0.5f);
        // Here every list has the right length for 30 bands; the line is refused only because it
        // would be longer than 255 characters.
        QTest::newRow("SSWC 30 bands overflow 255")
            << encodeSSWC(1, 2, 30, repeated<quint32>(29, 500), w30, w30, w30, true);
        // "SPCC 1 0 125 " + 125 x "0.0 " + CR LF = 515 characters.
        QTest::newRow("SPCC overflow 511") << encodeSPCC(zeros(125), {}, {}, false);
    }
    void refusedLines()
    {
        QFETCH(QByteArray, encoded);
        QVERIFY2(encoded.isEmpty(), encoded.constData());
    }

    // The board keeps a float: the SSOC line carries every digit of it, so
    // what the board reads back (GSOC) is the float of what was typed.
    void ssocCarriesEveryDigitTheBoardKeeps_data()
    {
        QTest::addColumn<double>("typed");
        QTest::newRow("c' below the sixth decimal") << 0.0000012345;
        QTest::newRow("b' with ten decimals") << 0.0123456789;
        QTest::newRow("below 0.0000005") << 4e-7;
        QTest::newRow("negative") << -0.002;
        QTest::newRow("the panel's lower limit") << -1e9;
        QTest::newRow("smallest normal float") << double(std::numeric_limits<float>::min());
    }
    void ssocCarriesEveryDigitTheBoardKeeps()
    {
        QFETCH(double, typed);
        const float v = float(typed);
        const QByteArray line = encodeSSOC(1, 10, 20, v, v, v, v, v, v, true);
        QVERIFY(!line.isEmpty());
        OrlaParams params;
        // Drops "SSOC " and the CR LF and puts "GSOC " in front, so the parser reads the encoder's
        // own fields as if they were a board answer.
        QVERIFY(AnswerParsers::parseGsoc("GSOC " + line.mid(5).chopped(2), params));
        const SecondOrderParams &stored = params.secondOrder;
        QCOMPARE(stored.lowerBound, 10);
        QVERIFY(stored.isEnabled);
        // Exact float equality: any digit lost in printing would make at least one read-back
        // differ from v.
        for (float read : {stored.ratio, stored.firstOrderCenter, stored.secondOrderCenter, stored.coefficients.at(0),
                           stored.coefficients.at(1), stored.coefficients.at(2)})
            QVERIFY2(read == v, line.constData());
    }

    void spccLongestLineFits()
    {
        // "SPCC 1 0 124 " + 124 x "0.0 " + CR LF = 511 characters.
        const QByteArray line = encodeSPCC(zeros(124), {}, {}, false);
        // 511 is the longest SPCC line that is built; one more point gives 515 characters and an
        // empty line, as in refusedLines.
        QCOMPARE(line.size(), 511);
        QVERIFY(line.endsWith(" \r\n"));
    }

    void numbersIgnoreDefaultLocale()
    {
        // The default is restored before any QCOMPARE, so a failing comparison, which returns from
        // the test, cannot leave the German locale in place for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray sswc = encodeSSWC(1, 0, 1, {}, {0.5f}, {1.25f}, {1e6f}, true);
        const QByteArray spcc = encodeSPCC({1.5}, {2.5}, {1234.5}, false);
        QLocale::setDefault(saved);
        // Under a German locale, a number formatted with the default locale would use a comma; the
        // expected dots show that the encoders do not depend on it.
        QCOMPARE(sswc, QByteArray("SSWC 1 0 1 0.500000 1.250000 1000000.000000 1\r\n"));
        QCOMPARE(spcc, QByteArray("SPCC 1 1 1.234500E+03 1 1.5 2.5 \r\n"));
    }

    void wtx3Guard_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("line");
        // The serial field is always eight characters: short serials are padded with blanks and
        // longer ones are cut.
        QTest::newRow("eight characters") << QByteArray("AB123456") << QByteArray("WTX3AB123456\r\n");
        QTest::newRow("short, rest blank") << QByteArray("SN1") << QByteArray("WTX3SN1     \r\n");
        QTest::newRow("empty") << QByteArray() << QByteArray("WTX3        \r\n");
        QTest::newRow("longer, cut at eight") << QByteArray("ABCDEFGHIJ") << QByteArray("WTX3ABCDEFGH\r\n");
        // The explicit length keeps the zero byte, where the C-string constructor would stop.
        // Zero, CR, LF, ESC, DEL and the byte 0xE9 each come out as a space.
        QTest::newRow("zero byte") << QByteArray("A\0B", 3) << QByteArray("WTX3A B     \r\n");
        QTest::newRow("injected line end") << QByteArray("AB\r\nSAVC") << QByteArray("WTX3AB  SAVC\r\n");
        // The literal is split so that each \x escape ends where intended; written together,
        // "\x1bA" would be read as one longer hex escape.
        QTest::newRow("control, DEL and Latin-1") << QByteArray("\x1b"
                                                                "A\x7f"
                                                                "\xe9"
                                                                "B")
                                                  << QByteArray("WTX3 A  B   \r\n");
    }
    void wtx3Guard()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, line);
        // The WTX3 line is step 8 of 11: six setup steps, then WTX0, WTX2, WTX3, SAVU and SAVC.
        const FactorySequence s = factoryConfigIMX334(1.0f, 100, serial, 0);
        QCOMPARE(s.size(), 11);
        QCOMPARE(s.at(8).bytes, line);
    }

    void factorySequences_data()
    {
        QTest::addColumn<FactorySequence>("sequence");
        QTest::addColumn<QList<QByteArray>>("commands");
        // gain 2.5 -> code 20 (0x14), exposure 30000 -> 24000, start row 2573
        // would read CR LF and goes out as 0x0E 0x0A.
        const QList<QByteArray> tail{"WTX0HW_V1.3\r\n", "WTX2PN0000\r\n", "WTX3SN-00042\r\n", "SAVU\r\n", "SAVC\r\n"};
        // The same bytes as the "SINT 30000 held" row of encode.
        const QByteArray sint = bytes("53494e54c05d0d0a");
        // WVA7 with gain code 20, as in wva7GainCode.
        const QByteArray wva7 = bytes("5756413714000d0a");
        // The IMX334 and IMX464 sequences differ only in register 3.
        QTest::newRow("IMX334") << factoryConfigIMX334(2.5f, 30000, "SN-00042", 2573)
                                << (QList<QByteArray>{wvaWrite(0, "0e0a"), wvaWrite(1, "3000"), wvaWrite(2, "1400"),
                                                      wvaWrite(3, "000f"), sint, wva7} +
                                    tail);
        QTest::newRow("IMX464") << factoryConfigIMX464(2.5f, 30000, "SN-00042", 2573)
                                << (QList<QByteArray>{wvaWrite(0, "0e0a"), wvaWrite(1, "3000"), wvaWrite(2, "1400"),
                                                      wvaWrite(3, "800a"), sint, wva7} +
                                    tail);
        // Start row 2572 is 0x0A0C, whose bytes are not CR LF, so register 0 keeps them as they
        // are. This sequence also writes registers 4, 5, 8 and 9, with SINT and WVA7 between 5 and
        // 8.
        QTest::newRow("MT9M001") << factoryConfigMT9M001(2.5f, 30000, "SN-00042", 2572)
                                 << (QList<QByteArray>{wvaWrite(0, "0c0a"), wvaWrite(1, "2000"), wvaWrite(2, "6300"),
                                                       wvaWrite(3, "ff04"), wvaWrite(4, "0900"), wvaWrite(5, "1f40"),
                                                       sint, wva7, wvaWrite(8, "0409"), wvaWrite(9, "9a04")} +
                                     tail);
    }
    void factorySequences()
    {
        QFETCH(FactorySequence, sequence);
        QFETCH(QList<QByteArray>, commands);
        // Sizes are compared first, so the loop never reads past the expected list.
        QCOMPARE(sequence.size(), commands.size());
        for (int i = 0; i < sequence.size(); ++i) {
            QCOMPARE(sequence.at(i).bytes, commands.at(i));
            // 100 ms after each step, 200 ms after WTX0, nothing after SAVC.
            const int pause = commands.at(i).startsWith("WTX0") ? 200 : commands.at(i) == "SAVC\r\n" ? 0 : 100;
            QCOMPARE(sequence.at(i).pauseMs, pause);
        }
    }

    // The senders put exactly the encoders' bytes on the line, and nothing
    // for a refused line.
};

// Generates a GUI-less main for this test class; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDeviceCommandSet)
#include "tst_devicecommandset.moc"
