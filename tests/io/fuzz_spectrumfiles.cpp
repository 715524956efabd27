// Feeds arbitrary bytes to the spectrum-file readers. The first byte picks
// the reader: 0 the text importer with the header, 1 without, 2 the SPC
// reader (header, first subfile, every point and the name), 3 the text
// importer over a table built from the bytes (below). What the importer
// gives then goes through the reference pairing.
//
// The built table checks that every value keeps its own x: each cell is
// empty, a text that is no finite number, or a copy of its row's x text.
// Only copies can give points, so every point read has y == x, and a column
// has no more points than it has copies.
#include "FuzzSupport.h"
#include "SpcFile.h"
#include "SpectrumImporter.h"

#include <QByteArray>
#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace
{

// Whatever the importer hands out pairs up and holds finite values only,
// or NaN for a point without value (never an infinity).
void checkRecords(const QList<ImportedSpectrum> &records)
{
    for (const ImportedSpectrum &record : records) {
        require(record.x.size() == record.y.size());
        for (int i = 0; i < record.x.size(); ++i)
            require(std::isfinite(record.x[i]) && !std::isinf(record.y[i]));
    }
    for (const SpectrumToDraw &spectrum : pairReferences(records)) {
        require(spectrum.x.size() == spectrum.y.size());
        require(spectrum.referenceX.size() == spectrum.referenceY.size());
    }
}

void builtTable(const uint8_t *data, size_t size)
{
    static const char *const notNumbers[] = {"",      " ",    "q",   "--",   "nan",   "inf", "-inf",
                                             "1e999", "1e309", "+-1", "0x10", "1.2.3", "e5",  "."};
    if (size == 0)
        return;
    const int columns = 1 + data[0] % 4;
    QByteArray text("h\n\nx");
    for (int k = 0; k < columns; ++k)
        text += ",C" + QByteArray::number(k);
    text += '\n';
    QVector<int> copies(columns, 0);
    size_t at = 1;
    while (at < size) {
        // The row's x: up to 16 bytes, ended early by a line feed or a separator.
        QByteArray x;
        while (at < size && x.size() < 16) {
            const char c = char(data[at++]);
            if (c == '\n' || c == ',' || c == ';')
                break;
            x += c;
        }
        text += x;
        for (int k = 0; k < columns && at < size; ++k) {
            const uint8_t choice = data[at++];
            text += ',';
            if (choice % 2 == 0) {
                text += x;
                ++copies[k];
            } else {
                text += notNumbers[(choice >> 1) % (sizeof notNumbers / sizeof *notNumbers)];
            }
        }
        text += '\n';
    }

    QList<ImportedSpectrum> records;
    double raman = 0;
    require(importSpectrumText(text, true, &records, &raman) == ImportOk);
    require(records.size() == columns);
    for (int k = 0; k < columns; ++k) {
        const ImportedSpectrum &record = records[k];
        require(record.x.size() == record.y.size());
        // A value is its row's x; a cell without one between two values is
        // a point without value, never a number.
        int valued = 0;
        for (int i = 0; i < record.x.size(); ++i) {
            if (std::isnan(record.y[i]))
                continue;
            require(record.y[i] == record.x[i]);
            ++valued;
        }
        require(valued <= copies[k]);
    }
    checkRecords(records);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::dropQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    switch (data[0] % 4) {
    case 2: {
        readSpcSpectrum(bytes, QStringLiteral("fuzz.spc"));
        // Any subfile index, and one point past the end.
        SpcFile file(bytes);
        const SpcSubfile subfile = file.hasHeader() ? file.subfile(data[0] >> 2) : SpcSubfile();
        for (quint32 i = 0; i <= subfile.count(); ++i) {
            subfile.x(i);
            subfile.y(i);
        }
        file.log();
        break;
    }
    case 3:
        builtTable(data + 1, size - 1);
        break;
    default: {
        QList<ImportedSpectrum> records;
        double raman = 0;
        importSpectrumText(bytes, data[0] % 4 == 0, &records, &raman);
        checkRecords(records);
        break;
    }
    }
    return 0;
}
