// libFuzzer entry: any bytes as an exchange file. The reader must give a
// verdict for every input (never crash, hang or read out of bounds), the
// one-pass and two-pass verdicts must agree, and every field value goes
// through the decodings of the import.

#include "exchange/ExchangeReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace vexa::exchange;

namespace {

QString scratchFile()
{
    const QByteArray dir = qgetenv("VEXA_FUZZ_TMP").isEmpty() ? QByteArray("/tmp") : qgetenv("VEXA_FUZZ_TMP");
    return QString::fromLocal8Bit(dir) + QStringLiteral("/vexa-fuzz-%1.xml").arg(getpid());
}

void decodeAll(const ExchangeRecord& r)
{
    static const int types[] = {fieldtype::SmallInt, fieldtype::BigInt, fieldtype::Double,
                                fieldtype::Date,     fieldtype::Timestamp, fieldtype::Varchar};
    for (const ExchangeField& f : r.fields)
        for (int t : types) {
            try {
                (void)decodeValue(f.value, t, t == fieldtype::BigInt ? -2 : 0, f.name);
            } catch (const ValueError&) {
            }
        }
    (void)recordText(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Two passes, as the import window reads.
    ExchangeReader twoPass(path);
    const Validation checked = twoPass.validate(size % 2 == 1);
    ExchangeRecord r;
    int records = 0;
    if (checked.ok())
        while (twoPass.next(r)) {
            decodeAll(r);
            ++records;
        }
    // One pass, as the batch and the mass import read.
    ExchangeReader onePass(path);
    int streamed = 0;
    while (onePass.next(r))
        ++streamed;
    const Validation whole = onePass.finish(size % 2 == 1);
    if (whole.fault != checked.fault)
        std::abort(); // the two ways of reading disagree
    if (checked.ok() && (records != twoPass.recordCount() || streamed != records))
        std::abort();
    (void)checked.message();
    return 0;
}
