// Feeds arbitrary bytes to the spectrum-file readers. The first byte picks
// the reader: 0 the text importer with the header, 1 without, 2 the SPC
// reader (header, first subfile, every point and the name), then the
// reference pairing of what the importer gave.
#include "SpcFile.h"
#include "SpectrumImporter.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    switch (data[0] % 3) {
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
    default: {
        QList<ImportedSpectrum> records;
        double raman = 0;
        importSpectrumText(bytes, data[0] % 3 == 0, &records, &raman);
        pairReferences(records);
        break;
    }
    }
    return 0;
}
