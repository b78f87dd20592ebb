// The address history is an INI file that anyone can edit, break or leave
// half written.  The input is that file's content: the address entry dialog
// loads it as defaults, the user confirms, and the history it writes back must
// read again as what the dialog showed.  Each input is tried with a one-row
// card and with a carrier of eight rows.

#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_genFC.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

class ModelOnlyCard : public vk5927fp_genFC
{
public:
    explicit ModelOnlyCard(int code) { modelCode = code; }
    bool isSupported(uint16_t) override { return false; }
    QString description() override { return {}; }
    QString copyright() override { return {}; }
    QString sfpVersion() override { return {}; }
    QString driverRevision() override { return {}; }
    QString errorMessage(int32_t) override { return {}; }
    int32_t init(const char *, const int16_t *, uint16_t, uint16_t, uint32_t *) override
    {
        return -1;
    }
    int32_t initSave(const char *, const int16_t *, int16_t, uint16_t, uint16_t,
                     uint32_t *) override
    {
        return -1;
    }
    int32_t reinit(uint32_t *) override { return -1; }
    int32_t close(uint32_t) override { return 0; }
    int32_t reset(uint32_t) override { return 0; }
};

QStringList items(const QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}

QTemporaryDir &profile()
{
    static QTemporaryDir dir;
    return dir;
}

QString settingsFile()
{
    return profile().path() + QStringLiteral("/Quorvel/DefaultInstrDescr.ini");
}

// QSettings keeps parsed files and rereads one only when its size or time
// changed, which a rewrite within the same millisecond may not do: each input
// gets a time of its own, so that it reads exactly that input.
void writeSettingsFile(const uint8_t *data, size_t size)
{
    static qint64 inputs = 0;
    QFile file(settingsFile());
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
            "cannot write the settings file");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    file.setFileTime(QDateTime::fromSecsSinceEpoch(946684800 + ++inputs),
                     QFileDevice::FileModificationTime);
}

void tryCard(int modelCode, const uint8_t *data, size_t size)
{
    writeSettingsFile(data, size);
    ModelOnlyCard card(modelCode);
    QStringList descriptors;
    QList<int> fcNumbers;
    QList<QStringList> written;
    QList<int> writtenFcNumbers;
    int writtenCount = 0;
    {
        vk5927fp_fcEnterAddress dialog(&card);
        require(dialog.settingsFile() == QDir::toNativeSeparators(settingsFile()),
                "the dialog reads another file");
        dialog.loadDefaults();
        require(dialog.countBox->currentIndex() >= 0 && dialog.countBox->currentIndex() < 8,
                "row count out of range");
        require(dialog.rows[0]->descriptorBox->count() >= 1, "first row without a descriptor");
        for (int n = 0; n < 8 && dialog.rows[n]; ++n) {
            const QComboBox *box = dialog.rows[n]->descriptorBox;
            const QComboBox *fcBox = dialog.rows[n]->fcNumberBox;
            require(box->count() <= 5, "more than five descriptors in a row");
            require(!items(box).contains(QString()), "an empty descriptor in the history");
            require(fcBox->currentIndex() >= 0 && fcBox->currentIndex() < fcBox->count(),
                    "FC number out of range");
            written << vk5927fp_fcEnterAddress::history(box->currentText(), items(box)).mid(0, 5);
            writtenFcNumbers << fcBox->currentIndex();
        }
        dialog.readEntries(descriptors, fcNumbers);
        // A single-row dialog returns its one row whatever count the file has.
        require(descriptors.size() == qMin(dialog.countBox->currentIndex() + 1, written.size()),
                "one descriptor per row in use");
        require(fcNumbers.size() == descriptors.size(), "one FC number per descriptor");
        writtenCount = dialog.countBox->currentIndex();
    }

    // What was confirmed is the new history: it reads back as written.
    vk5927fp_fcEnterAddress again(&card);
    again.loadDefaults();
    for (int n = 0; n < written.size(); ++n) {
        if (written[n].first().isEmpty())
            continue; // an empty row reads back as the defaults
        require(items(again.rows[n]->descriptorBox) == written[n],
                "the history does not read back as written");
    }
    for (int n = 0; n < writtenFcNumbers.size(); ++n)
        require(again.rows[n]->fcNumberBox->currentIndex() == writtenFcNumbers[n],
                "the FC number does not read back");
    require(again.countBox->currentIndex() == writtenCount, "the row count does not read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt's headless platform without fonts: the history does not depend on
    // rendering, and the system's font configuration, loaded on first use,
    // keeps memory that the leak check would take for the dialog's.
    qputenv("QT_QPA_PLATFORM", "minimal");
    // Qt keeps argc by reference and removes the options it knows from argv,
    // so it gets arguments of its own rather than the fuzzer's.
    static int argc = 1;
    static char name[] = "fuzz_addressHistory";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process

    require(profile().isValid(), "no temporary folder");
    QDir().mkpath(profile().path() + QStringLiteral("/Quorvel"));
    qputenv("ALLUSERSPROFILE", QFile::encodeName(profile().path()));
    // Styles and caches fill on first use and stay: filled here, outside the
    // runs, they are not taken for memory a run failed to give back.
    ModelOnlyCard card(0x8532);
    vk5927fp_fcEnterAddress warmUp(&card);
    warmUp.loadDefaults();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tryCard(0x7248, data, size);
    tryCard(0x8532, data, size);
    return 0;
}
