// Sigrok sessions read into patterns: sigrok-cli's own, hand-made ones in
// the dialects libsigrok writes (versions 1 and 2, disabled channels, analog
// channels, chunks), this panel's own round trip, and broken archives.
#include "PatternTestSupport.h"
#include "SessionTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_srReader.h"
#include "vk7248fp_srWriter.h"

#include <QtTest>

using sessiontest::archive;

namespace {

// Builds a sigrok session archive: a "version" entry (2 unless given), the metadata, then the
// sample entries in the order passed. Passing deflate as false stores the entries uncompressed,
// which the damaged-samples row relies on.
QByteArray session(const QByteArray &metadata, const QList<QPair<QString, QByteArray>> &data,
                   const QByteArray &version = "2", bool deflate = true)
{
    QList<QPair<QString, QByteArray>> files{{"version", version}, {"metadata", metadata}};
    return archive(files + data, deflate);
}

// Metadata in sigrok-cli's form: eight probes D0 to D7 at 200 kHz, one byte a sample, with samples
// in entries named after logic-1. Rows edit it with replace() to make their variants.
const QByteArray eightProbes = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n"
                               "total probes=8\nsamplerate=200 kHz\ntotal analog=0\n"
                               "probe1=D0\nprobe2=D1\nprobe3=D2\nprobe4=D3\nprobe5=D4\n"
                               "probe6=D5\nprobe7=D6\nprobe8=D7\nunitsize=1\n";

} // namespace

class tst_vk7248fp_srReader : public QObject
{
    Q_OBJECT

private slots:
    void dialects_data();
    void dialects();
    void brokenFiles_data();
    void brokenFiles();
    void roundTrip_data();
    void roundTrip();
    void sigrokSessions_data();
    void sigrokSessions();
    void claimsBeyondTheLimitAreNotBelieved();
    void cancelAndProgress();
};

void tst_vk7248fp_srReader::dialects_data()
{
    QTest::addColumn<QByteArray>("sr");
    patterntest::loadsColumns();

    // One byte a sample, with bit k being probe Dk, so each byte comes out as the group 1 value
    // and Dk is mapped to group 1, channel k+1.
    QTest::newRow("sigrok-cli's eight probes in one chunk")
        << session(eightProbes, {{"logic-1-1", "\x01\x02\x80"}}) << "G1: 01 02 80" << 200e3
        << "sigrok session" << QStringList{}
        << QStringList{"D0: group 1, channel 1", "D1: group 1, channel 2", "D2: group 1, channel 3",
                       "D3: group 1, channel 4", "D4: group 1, channel 5", "D5: group 1, channel 6",
                       "D6: group 1, channel 7", "D7: group 1, channel 8"};
    // The archive holds chunk 2 before chunk 1, yet the values come out as 01 02 03, so chunks are
    // taken by their number, not by their place in the archive.
    QTest::newRow("chunks read in turn")
        << session(eightProbes, {{"logic-1-2", "\x03"}, {"logic-1-1", "\x01\x02"}})
        << "G1: 01 02 03" << 200e3 << "sigrok session" << QStringList{} << QStringList{};
    // Version 1 keeps all samples in one entry named just by capturefile, with no chunk suffix.
    QTest::newRow("version 1: one entry of the capture file's name")
        << session(eightProbes, {{"logic-1", "\x05\x06"}}, "1") << "G1: 05 06" << 200e3
        << "sigrok session" << QStringList{} << QStringList{};
    // Only probe1 and probe10 are named, so only they are loaded, into group 1 channels 1 and 2.
    // Samples are little-endian: 01 02 is 0x0201, with bit 0 (CLK) and bit 9 (DATA) set, giving
    // 03; 00 02 gives 02; 01 00 gives 01.
    QTest::newRow("PulseView: blanks around =, disabled probes are not loaded")
        << session("[global]\nsigrok version = 0.5.2\n[device 1]\ncapturefile = logic-1\n"
                   "total probes = 16\nsamplerate = 1 MHz\nprobe1 = CLK\nprobe10 = DATA\n"
                   "unitsize = 2\n",
                   {{"logic-1-1", QByteArray("\x01\x02\x00\x02\x01\x00", 6)}})
        << "G1: 03 02 01" << 1e6 << "sigrok session" << QStringList{}
        << QStringList{"CLK: group 1, channel 1", "DATA: group 1, channel 2"};
    // The analog entry analog-1-9-1 is ignored; only the note counting the two analog channels
    // tells of it.
    QTest::newRow("analog channels are skipped")
        << session(QByteArray(eightProbes)
                       .replace("total analog=0", "total analog=2\nanalog9=A0\nanalog10=A1"),
                   {{"logic-1-1", "\x01"}, {"analog-1-9-1", QByteArray(4, '\0')}})
        << "G1: 01" << 200e3 << "sigrok session" << QStringList{"2 analog channels were skipped."}
        << QStringList{};
    // G3_CH2 is placed at group 3 channel 2, and x falls to group 1 channel 1. Byte 01 sets only
    // G3_CH2 (G3 02, G1 00), 02 sets only x, and 03 sets both. With no samplerate line the rate is
    // 0.
    QTest::newRow("probes named after channels go to their places")
        << session("[device 1]\ncapturefile=logic-1\ntotal probes=2\nprobe1=G3_CH2\nprobe2=x\n"
                   "unitsize=1\n",
                   {{"logic-1-1", "\x01\x02\x03"}})
        << "G1: 00 01 01 | G3: 02 00 02" << 0.0 << "sigrok session" << QStringList{}
        << QStringList{"G3_CH2: group 3, channel 2", "x: group 1, channel 1"};
    // The [capture] section's groups=4 6 sends the low byte of each two-byte sample to group 4 and
    // the high byte to group 6, so 81 01 gives G4 81 and G6 01. The expected rate is the exact
    // scan rate line, 2.5e6 / 3, not the rounded samplerate.
    QTest::newRow("this panel's groups put the channels back, whatever their names")
        << session("[device 1]\ncapturefile=logic-1\ntotal probes=16\nsamplerate=833333 Hz\n"
                   "probe1=CLK\nprobe2=b\nprobe3=c\nprobe4=d\nprobe5=e\nprobe6=f\nprobe7=g\n"
                   "probe8=h\nprobe9=i\nprobe10=j\nprobe11=k\nprobe12=l\nprobe13=m\nprobe14=n\n"
                   "probe15=o\nprobe16=p\nunitsize=2\n\n[capture]\ngroups=4 6\n"
                   "scan rate=833333.3333333334 Hz\n",
                   {{"logic-1-1", QByteArray("\x81\x01\x00\xFF", 4)}})
        << "G4: 81 00 | G6: 01 FF" << 2.5e6 / 3 << "sigrok session (this panel)" << QStringList{}
        << QStringList{};
    // Nine probes need two bytes a sample, so three bytes hold one whole sample, 01 00, plus one
    // byte over, which is reported in a note.
    QTest::newRow("a last partial sample is left out")
        << session(QByteArray(eightProbes)
                       .replace("unitsize=1", "unitsize=2")
                       .replace("total probes=8", "total probes=9"),
                   {{"logic-1-1", QByteArray("\x01\x00\x02", 3)}})
        << "G1: 01" << 200e3 << "sigrok session"
        << QStringList{"The last 1 bytes of the samples make no whole sample and were not read."}
        << QStringList{};
}

void tst_vk7248fp_srReader::dialects()
{
    QFETCH(QByteArray, sr);
    patterntest::loads(vk7248fp_srReader::read, sr);
}

void tst_vk7248fp_srReader::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("sr");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a zip archive")
        << QByteArray("PK\x03\x04 and nothing else")
        << "It is no zip archive that can be read (Not a zip archive), so no sigrok session.";
    QTest::newRow("no version") << archive({{"metadata", eightProbes}})
                                << "The zip archive has no \"version\": it is no sigrok session.";
    QTest::newRow("version 3") << session(eightProbes, {{"logic-1-1", "\x01"}}, "3")
                               << "The sigrok session is of version \"3\"; versions 1 and 2 are "
                                  "read.";
    QTest::newRow("no metadata") << archive({{"version", "2"}})
                                 << "The sigrok session has no \"metadata\".";
    QTest::newRow("only analog channels") << session("[device 1]\ntotal analog=1\nanalog1=A0\n", {})
                                          << "The sigrok session has no logic channels.";
    // The row has no sample entry, yet the message is about the sample size rather than about
    // missing scans.
    QTest::newRow("samples of 9 bytes")
        << session("[device 1]\ncapturefile=logic-1\ntotal probes=72\nprobe1=a\nunitsize=9\n", {})
        << "The sigrok session's 72 logic channels in samples of 9 bytes cannot be read.";
    QTest::newRow("no samples") << session(eightProbes, {}) << "The file holds no scans.";
    // With no probeN line every probe is disabled, so samples exist but no signal does.
    QTest::newRow("no enabled probe")
        << session("[device 1]\ncapturefile=logic-1\ntotal probes=8\nunitsize=1\n",
                   {{"logic-1-1", "\x01"}})
        << "The file has no signal that can be loaded.";
    // 64 probes in eight-byte samples, of which 49 are named and so enabled: one more than the
    // card's 48 channels.
    QByteArray many = "[device 1]\ncapturefile=logic-1\ntotal probes=64\nunitsize=8\n";
    for (int p = 1; p <= 49; ++p)
        many += QByteArray("probe") + QByteArray::number(p) + "=p\n";
    QTest::newRow("49 probes") << session(many, {{"logic-1-1", QByteArray(8, '\0')}})
                               << "The file has 49 signals; the card has 48 channels.";
    // Stored samples whose CRC no longer fits: libzip finds the damage.
    QByteArray damaged = session(eightProbes, {{"logic-1-1", "\x01\x02\x03"}}, "2", false);
    // Stored without compression, the sample bytes appear verbatim in the archive, so replacing 03
    // with 04 alters the data while the recorded CRC stays as it was.
    damaged.replace(QByteArray("\x01\x02\x03"), QByteArray("\x01\x02\x04"));
    // An empty message stands for libzip's own wording; brokenFiles then checks only the prefix
    // naming the entry.
    QTest::newRow("damaged samples") << damaged << "";
}

// Each broken file must make read() fail with the row's message and leave the pattern it was given
// as it was, compared through valuesText against a fresh untouched().
void tst_vk7248fp_srReader::brokenFiles()
{
    QFETCH(QByteArray, sr);
    QFETCH(QString, message);
    vk7248fp_loadedPattern p = patterntest::untouched();
    QString error;
    QVERIFY(!vk7248fp_srReader::read(sr, &p, &error));
    if (message.isEmpty())
        QVERIFY2(error.startsWith("\"logic-1-1\" in the archive cannot be read: "),
                 qPrintable(error));
    else
        QCOMPARE(error, message);
    QCOMPARE(patterntest::valuesText(p), patterntest::valuesText(patterntest::untouched()));
}

void tst_vk7248fp_srReader::roundTrip_data()
{
    patterntest::roundTripData();
}

void tst_vk7248fp_srReader::roundTrip()
{
    // What srWriter writes must read back through srReader, labelled as this panel's own dialect.
    patterntest::roundTrip(vk7248fp_srWriter::write, vk7248fp_srReader::read,
                           QStringLiteral("sigrok session (this panel)"));
}

// Each row is a sigrok-cli demo device with its options, the number of samples to take, the logic
// channels it has and the rate the file should carry.
void tst_vk7248fp_srReader::sigrokSessions_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("rate");

    QTest::newRow("demo defaults: 8 logic and 5 analog channels")
        << "demo" << QStringList{} << 300 << 8 << 200e3;
    QTest::newRow("20 logic channels at 1 MHz")
        << "demo:analog_channels=0:logic_channels=20" << QStringList{"--config", "samplerate=1MHz"}
        << 500 << 20 << 1e6;
    QTest::newRow("48 random channels")
        << "demo:analog_channels=0:logic_channels=48"
        << QStringList{"-g", "Logic", "--config", "pattern=random"} << 1000 << 48 << 200e3;
}

// sigrok-cli's own session files load to the values it lists, with its
// channel names and rate.
void tst_vk7248fp_srReader::sigrokSessions()
{
    QFETCH(QString, device);
    QFETCH(QStringList, config);
    QFETCH(int, samples);
    QFETCH(int, channels);
    QFETCH(double, rate);
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.sr");
    const QStringList source =
        QStringList{"-d", device} + config + QStringList{"--samples", QString::number(samples)};
    QStringList logic;
    for (int c = 0; c < channels; ++c)
        logic << QStringLiteral("D%1").arg(c);
    // The reference: what sigrok-cli lists of the file's logic channels.
    QByteArray ignored, listing;
    QString why;
    // sigrok-cli first writes the session, then reads only its logic channels back as bare CSV; if
    // either run fails, the test ends with its reason.
    if (!sigroktest::run(source + QStringList{"-o", path}, &ignored, &why) ||
        !sigroktest::run({"-i", path, "-C", logic.join(','), "-O", "csv:header=false:label=off"},
                         &listing, &why))
        QFAIL(qPrintable(why));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_srReader::read(f.readAll(), &p, &error), qPrintable(error));
    QCOMPARE(p.scans, samples);
    QCOMPARE(p.scanRateHz.value_or(0), rate);
    QCOMPARE(p.format, QStringLiteral("sigrok session"));
    QCOMPARE(p.mapping.value(0), QStringLiteral("D0: group 1, channel 1"));
    QCOMPARE(p.channelNames[1], QStringLiteral("D1"));
    // One bit for each group that holds any channel: 20 channels need (20 + 7) / 8 = 3 groups,
    // mask 0x07; 48 need 6, mask 0x3F; 8 need 1, mask 0x01.
    QCOMPARE(p.groupMask, (1 << ((channels + 7) / 8)) - 1);
    const QVector<QVector<int>> rows = sigroktest::bitRows(listing);
    QCOMPARE(rows.size(), samples);
    // Every scan is compared with sigrok-cli's row of bits, and no differing scan (-1) is
    // expected.
    QCOMPARE(sigroktest::firstDifference(p, rows, channels), -1);
}

// An archive may claim any size for its entries: no more than the pattern
// keeps is ever decompressed, and the count it claims is only what was there.
void tst_vk7248fp_srReader::claimsBeyondTheLimitAreNotBelieved()
{
    // 200000 samples of one byte: far past what is kept, compressed to little.
    QByteArray samples(200000, '\0');
    // Each value repeats for 1000 samples, so the entry deflates to little. Sample i holds i /
    // 1000 cut to a byte, so sample 65535 holds 65.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i / 1000);
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_srReader::read(session(eightProbes, {{"logic-1-1", samples}}), &p, &error),
             qPrintable(error));
    // scans stops at maxScans, while fileScans keeps the 200000 the file held.
    QCOMPARE(p.scans, vk7248fp_loadedPattern::maxScans);
    QCOMPARE(p.fileScans, qint64(200000));
    QCOMPARE(p.values[0][65535], uint8_t(65));
    QVERIFY(p.notes.contains("The file holds 200000 scans; only the first 65536 were read."));
}

void tst_vk7248fp_srReader::cancelAndProgress()
{
    // A capture of all six groups (mask 0x3F), 30000 scans at 10 kHz, written by srWriter, is the
    // session that cancelAndProgress reads.
    auto t = capturetest::make(0x3F, 30000, 10e3);
    patterntest::cancelAndProgress(vk7248fp_srReader::read,
                                   vk7248fp_srWriter::write(t->capture, 0, 30000));
}

QTEST_GUILESS_MAIN(tst_vk7248fp_srReader)
#include "tst_vk7248fp_srReader.moc"
