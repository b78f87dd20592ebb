/*
 * Tests the loader that turns a VCD, CSV or sigrok session file into a vk7248fp_loadedPattern.
 * formatOf picks the dialect from the bytes and uses the file name only when the bytes give
 * nothing to go by. load reads a file as a "From File" pattern within 64 MiB and the pattern's
 * scan limit. loadCapture reads the same dialects whole, up to 4 GiB and maxCaptureScans. Test
 * files come from the panel's own writers, from hand-made text and from sigrok-cli's demo device.
 * Each refusal must give one exact "Cannot load" message and leave the target object as it was.
 */
#include "CaptureTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_recordingFile.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QtTest>

#include <optional>

namespace pf = vk7248fp_patternFile;
using Format = pf::Format;

// Registers Format with the meta-type system so it can be a QTest data column and a QTEST value.
Q_DECLARE_METATYPE(pf::Format)

class tst_vk7248fp_patternFile : public QObject
{
    Q_OBJECT

private slots:
    void formatOf_data();
    void formatOf();
    void loadsByContentWhateverTheName();
    void refused_data();
    void refused();
    void sizeLimitIsInclusive();
    void captureAsThePattern_data();
    void captureAsThePattern();
    void captureBeyondPatternLimits_data();
    void captureBeyondPatternLimits();
    void captureCutAtItsLimit();
    void captureRefused_data();
    void captureRefused();
    void captureCancelled_data();
    void captureCancelled();
    void recordingsNameTheirTrigger_data();
    void recordingsNameTheirTrigger();
};

namespace {

// Returns true only if the file opened and every byte was written, so a short write stops the test
// before it loads a truncated file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Six groups of scans (names on two channels) as this panel writes them,
// padded past 64 MiB by a comment where `pad` (VCD and CSV).
QByteArray ownFile(const QString &format, const vk7248fp_capture &capture, bool pad)
{
    // Every writer gets the whole capture, from scan 0 to capture.scans; any format other than
    // "vcd" or "csv" goes to the session writer.
    QByteArray file = format == "vcd"   ? vk7248fp_vcdWriter::write(capture, 0, capture.scans)
                      : format == "csv" ? vk7248fp_csvWriter::write(capture, 0, capture.scans)
                                        : vk7248fp_srWriter::write(capture, 0, capture.scans);
    if (pad) {
        // The blanks alone are 1000 bytes longer than maxFileBytes, so the padded file is over the
        // limit whatever the writer produced.
        const QByteArray blanks(int(vk7248fp_importMath::maxFileBytes) + 1000, ' ');
        // The padding is a comment in each dialect: a $comment … $end block for VCD, a line
        // starting with '#' for CSV.
        file += format == "vcd" ? "$comment" + blanks + "$end\n" : "#" + blanks + "\n";
    }
    return file;
}

} // namespace

void tst_vk7248fp_patternFile::formatOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Format>("format");

    // The content wins over the extension: after blanks or a UTF-8 byte order mark a '$' still
    // means VCD, and a zip header means a session under any name.
    QTest::newRow("CSV named .vcd: the content decides")
        << "a.vcd" << QByteArray("a,b\n") << Format::Csv;
    QTest::newRow("VCD named .CSV") << "a.CSV" << QByteArray("$date") << Format::Vcd;
    QTest::newRow("VCD named .txt") << "a.txt" << QByteArray("$date") << Format::Vcd;
    QTest::newRow("a $ command after blanks")
        << "capture" << QByteArray(" \r\n\t$timescale 1 us $end") << Format::Vcd;
    QTest::newRow("a $ command after a byte order mark")
        << "capture.vcd" << QByteArray("\xEF\xBB\xBF$date") << Format::Vcd;
    QTest::newRow("values") << "capture" << QByteArray("scan,G1\n") << Format::Csv;
    QTest::newRow("a zip archive, any name")
        << "x.csv" << QByteArray("PK\x03\x04rest") << Format::Sr;
    // With empty or blank content the extension decides, and an extension it does not know falls
    // back to CSV.
    QTest::newRow("nothing to go by: .sr") << "x.sr" << QByteArray() << Format::Sr;
    QTest::newRow("nothing to go by: .vcd") << "x.vcd" << QByteArray("  ") << Format::Vcd;
    QTest::newRow("nothing to go by: other") << "x.dat" << QByteArray() << Format::Csv;
}

void tst_vk7248fp_patternFile::formatOf()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // QTEST compares the result with the row's "format" column by name.
    QTEST(pf::formatOf(name, content), "format");
}

// The content decides; a name that says otherwise is noted.
void tst_vk7248fp_patternFile::loadsByContentWhateverTheName()
{
    // Every case must give back these 50 scans and the group mask 0x06, whichever writer made the
    // file.
    auto t = capturetest::make(0x06, 50, 10e3);
    const QByteArray vcd = vk7248fp_vcdWriter::write(t->capture, 0, 50);
    const QByteArray sr = vk7248fp_srWriter::write(t->capture, 0, 50);
    const struct {
        const char *name;
        QByteArray content;
        const char *format;
        const char *note;
    } cases[] = {
        {"capture.dat", vcd, "VCD (this panel)", nullptr},
        {"capture.csv", vcd, "VCD (this panel)",
         "The file is named .csv but holds VCD and was read as such."},
        {"capture.vcd", sr, "sigrok session (this panel)",
         "The file is named .vcd but holds sigrok session and was read as such."},
        {"capture", sr, "sigrok session (this panel)", nullptr},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        vk7248fp_loadedPattern p;
        QString error;
        QVERIFY2(pf::load(path, &p, &error), qPrintable(error));
        QCOMPARE(p.format, QLatin1String(c.format));
        QCOMPARE(p.scans, 50);
        QCOMPARE(p.groupMask, 0x06);
        // notes.value(0) is an empty QString when there is no note, so the cases with a nullptr
        // note demand that no note at all was made.
        QCOMPARE(p.notes.value(0), c.note ? QLatin1String(c.note) : QString());
        QFile::remove(path);
    }
}

void tst_vk7248fp_patternFile::refused_data()
{
    QTest::addColumn<QString>("name");
    // refused() builds the file for each row. The "<sparse N>" marker and the zip marker are
    // expanded there, not written as they stand.
    QTest::addColumn<QByteArray>("content"); // "<sparse N>" for a file of N zero bytes
    QTest::addColumn<QString>("reason");

    // An empty name stands for a file that does not exist: refused() uses "missing.vcd" in the
    // temporary folder and never creates it.
    QTest::newRow("missing file") << "" << QByteArray() << "No such file or directory.";
    QTest::newRow("a folder") << "." << QByteArray() << "It is a folder.";
    QTest::newRow("a device") << "/dev/null" << QByteArray() << "It is not a regular file.";
    QTest::newRow("empty") << "empty.csv" << QByteArray("") << "The file is empty.";
    QTest::newRow("only blanks") << "blank.vcd" << QByteArray(" \n\r\n\t") << "The file is empty.";
    // 64 MiB is 64 × 1048576 = 67108864 bytes, so this file is exactly one byte over the limit.
    QTest::newRow("one byte over 64 MiB")
        << "big.vcd" << QByteArray("<sparse 67108865>") << "The file is larger than 64 MiB.";
    QTest::newRow("VCD syntax error")
        << "bad.vcd" << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n#0 2!\n")
        << "Line 3: \"2!\" is not a value change.";
    QTest::newRow("CSV syntax error") << "bad.csv" << QByteArray("G1\n0x01\n0x100\n")
                                      << "Line 3: A value in column \"G1\" is above 255.";
    // When the name and the content disagree, the note on how the file was read comes before the
    // syntax error in the message.
    QTest::newRow("CSV named .vcd, an error: how it was read")
        << "bad.vcd" << QByteArray("G1\n0x01\n0x100\n")
        << "The file is named .vcd but holds CSV and was read as such. Line 3: A value in "
           "column \"G1\" is above 255.";
    // The explicit length 16 keeps the embedded zero bytes, which the plain const char*
    // constructor would stop at.
    QTest::newRow("a PNG image: described, not echoed")
        << "shot.vcd" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
        << "It holds binary data, starting with the bytes 89 50 4E 47 0D 0A 1A 0A (a PNG "
           "image): no VCD, CSV or sigrok session.";
    QTest::newRow("a zip archive that is no sigrok session")
        << "other.sr" << QByteArray("<zip without version>")
        << "The zip archive has no \"version\": it is no sigrok session.";
    // The zip signature is there but nothing else is, and the message carries the zip reader's own
    // text in parentheses.
    QTest::newRow("a broken zip archive")
        << "broken.sr" << QByteArray("PK\x03\x04 and nothing of a zip")
        << "It is no zip archive that can be read (Not a zip archive), so no sigrok session.";
}

// One message that names the file and says what is wrong.
void tst_vk7248fp_patternFile::refused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Absolute paths such as /dev/null are used as given; every other name is placed in the
    // temporary folder.
    QString path = name.startsWith('/')
                       ? name
                       : dir.filePath(name.isEmpty() ? QStringLiteral("missing.vcd") : name);
    // Only names that stand for a file in the temporary folder get a file written; the missing,
    // folder and device rows are left as they are.
    if (!name.isEmpty() && name != "." && !name.startsWith('/')) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (content.startsWith("<sparse ")) {
            // mid(8) drops "<sparse " and chopped(1) drops the '>', so "<sparse 67108865>" gives
            // 67108865. resize() then extends the empty file with zero bytes up to that size.
            QVERIFY(f.resize(content.mid(8).chopped(1).toLongLong()));
        } else if (content == "<zip without version>") {
            // A session whose "version" entry is renamed: a sound zip archive.
            auto t = capturetest::make(0x01, 5, 10e3);
            // The replacement has the same length as "version", so the archive's offsets and sizes
            // stay valid.
            f.write(vk7248fp_srWriter::write(t->capture, 0, 5).replace("version", "versiox"));
        } else {
            f.write(content);
        }
    }
    if (name == ".")
        path = dir.path();
    vk7248fp_loadedPattern p;
    p.scans = 5;
    QString error;
    QVERIFY(!pf::load(path, &p, &error));
    QCOMPARE(error,
             QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(p.scans, 5);
}

// 64 MiB itself is read; what it holds decides (zeros: binary data).
void tst_vk7248fp_patternFile::sizeLimitIsInclusive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zeros.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Exactly maxFileBytes zero bytes pass the size check, so the refusal must come from the
    // content.
    QVERIFY(f.resize(vk7248fp_importMath::maxFileBytes));
    f.close();
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY(!pf::load(path, &p, &error));
    QVERIFY2(error.endsWith(": no VCD, CSV or sigrok session."), qPrintable(error));
}

void tst_vk7248fp_patternFile::captureAsThePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // Mask 0x2D selects groups 1, 3, 4 and 6 for 700 scans. The names at channels 0 and 17 must
    // come through both loaders.
    auto t = capturetest::make(0x2D, 700, 37e3, 9);
    t->capture.channelNames[0] = QStringLiteral("CLK");
    t->capture.channelNames[17] = QStringLiteral("data out");
    QTest::newRow("this panel's VCD") << "own.vcd" << ownFile("vcd", t->capture, false);
    QTest::newRow("this panel's CSV") << "own.csv" << ownFile("csv", t->capture, false);
    QTest::newRow("this panel's session") << "own.sr" << ownFile("sr", t->capture, false);
    // The row's name calls this an external clock; the rate given is 0.0.
    auto external = capturetest::make(0x12, 300, 0.0, 4, 5);
    QTest::newRow("this panel's VCD, external clock")
        << "ext.vcd" << ownFile("vcd", external->capture, false);
    // A 4-bit vector and a 1-bit clock on a 1 us timescale, with an x bit in one vector value and
    // time stamps 0, 10, 30 and 50.
    QTest::newRow("hand-made VCD: a vector, x values, time steps of 10 us")
        << "hand.vcd"
        << QByteArray("$timescale 1 us $end\n$scope module top $end\n$var wire 4 # bus [3:0] "
                      "$end\n$var wire 1 ! clk $end\n$upscope $end\n$enddefinitions $end\n"
                      "#0\nb1010 #\n0!\n#10\n1!\n#30\nbx1 #\n0!\n#50\n");
    // One file gathers a byte order mark, a '#' comment line, a quoted header with a time column
    // in ms, ';' as separator and bare hex values.
    QTest::newRow("hand-made CSV: semicolons, quotes, a time in ms, hex")
        << "hand.csv"
        << QByteArray("\xEF\xBB\xBF# a bench log\n\"Time [ms]\";\"port\";D7\n0;3F;1\n0.5;a0;0\n"
                      "1.5;0B;1\n");
    QTest::newRow("hand-made CSV without header, rows only")
        << "rows.csv" << QByteArray("1,0,0x80\n0,1,0x7F\n1,1,0b11\n");

    // sigrok-cli's own files of its demo device.
    const QStringList demo{"-d", "demo:analog_channels=0:logic_channels=12", "--samples", "500"};
    const struct {
        const char *name;
        const char *output;
        const char *rate;
    } demos[] = {
        {"sigrok.vcd", "vcd", "samplerate=3MHz"},
        {"sigrok-time.csv", "csv:time=true", "samplerate=37kHz"},
        {"sigrok-dedup.csv", "csv:dedup=true:time=true", "samplerate=200kHz"},
        {"sigrok.sr", nullptr, "samplerate=1MHz"},
    };
    for (const auto &d : demos) {
        QByteArray file;
        QString why;
        const QStringList source = demo + QStringList{"--config", QLatin1String(d.rate)};
        bool made = false;
        // Formats chosen with -O come back as sigrok-cli's output. A session needs -o and a file,
        // which is read back afterwards.
        if (d.output) {
            made =
                sigroktest::run(source + QStringList{"-O", QLatin1String(d.output)}, &file, &why);
        } else {
            QTemporaryDir tmp;
            const QString session = tmp.filePath("demo.sr");
            QByteArray ignored;
            QFile f(session);
            // Thanks to &&, the session file is opened only if sigrok-cli succeeded.
            made = sigroktest::run(source + QStringList{"-o", session}, &ignored, &why) &&
                   f.open(QIODevice::ReadOnly);
            file = f.readAll();
        }
        // When sigrok-cli could not make the file, the row carries "<why>" and the reason, and
        // captureAsThePattern fails with that text.
        QTest::addRow("sigrok-cli: %s", d.name)
            << QString::fromLatin1(d.name) << (made ? file : why.toUtf8().prepend("<why>"));
    }
}

// Every dialect read whole as a capture is the pattern "From File" reads:
// the same scans, laid out as words, and all the file says the same.
void tst_vk7248fp_patternFile::captureAsThePattern()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // Fails with sigrok-cli's reason instead of loading the marker bytes as a file.
    if (content.startsWith("<why>"))
        QFAIL(content.mid(5).constData());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, content));
    vk7248fp_loadedPattern pattern;
    vk7248fp_loadedPattern capture;
    QString error;
    QVERIFY2(pf::load(path, &pattern, &error), qPrintable(error));
    QVERIFY2(pf::loadCapture(path, &capture, &error), qPrintable(error));
    QCOMPARE(capture.scans, pattern.scans);
    QCOMPARE(capture.fileScans, pattern.fileScans);
    QCOMPARE(capture.groupMask, pattern.groupMask);
    QVERIFY(capture.words == pattern.generationBuffer());
    for (const std::vector<uint8_t> &v : capture.values)
        QVERIFY(v.empty());
    QCOMPARE(capture.scanRateHz, pattern.scanRateHz);
    QCOMPARE(capture.format, pattern.format);
    QCOMPARE(capture.notes, pattern.notes);
    QCOMPARE(capture.mapping, pattern.mapping);
    QVERIFY(capture.channelNames == pattern.channelNames);
    // None of these files marks a trigger, so the capture has no triggerScan.
    QVERIFY(!capture.triggerScan);
}

void tst_vk7248fp_patternFile::captureBeyondPatternLimits_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("padded");
    // The VCD and CSV rows are padded past 64 MiB. The session row is not padded; its 100000 scans
    // alone exceed what a pattern keeps.
    QTest::newRow("VCD of 100000 scans, over 64 MiB") << "vcd" << true;
    QTest::newRow("CSV of 100000 scans, over 64 MiB") << "csv" << true;
    QTest::newRow("session of 100000 scans") << "sr" << false;
}

// A file "From File" refuses or cuts is read whole as a capture: every scan,
// past 65536 and past 64 MiB.
void tst_vk7248fp_patternFile::captureBeyondPatternLimits()
{
    QFETCH(QString, format);
    QFETCH(bool, padded);
    const int scans = 100000;
    auto t = capturetest::make(0x3F, scans, 100e3, 5);
    t->capture.channelNames[9] = QStringLiteral("strobe");
    QTemporaryDir dir;
    const QString path = dir.filePath("long." + format);
    const QByteArray file = ownFile(format, t->capture, padded);
    // Shows that the padding, and only the padding, decides whether the file is over maxFileBytes.
    QCOMPARE(file.size() > vk7248fp_importMath::maxFileBytes, padded);
    QVERIFY(writeFile(path, file));

    vk7248fp_loadedPattern pattern;
    QString error;
    if (padded) {
        QVERIFY(!pf::load(path, &pattern, &error));
        QVERIFY2(error.endsWith("The file is larger than 64 MiB."), qPrintable(error));
    } else {
        QVERIFY2(pf::load(path, &pattern, &error), qPrintable(error));
        // The pattern is cut to maxScans, while fileScans keeps the file's own count of 100000.
        QCOMPARE(pattern.scans, vk7248fp_loadedPattern::maxScans);
        QCOMPARE(pattern.fileScans, qint64(scans));
    }

    vk7248fp_loadedPattern capture;
    QVERIFY2(pf::loadCapture(path, &capture, &error), qPrintable(error));
    QCOMPARE(capture.scans, scans);
    QCOMPARE(capture.fileScans, qint64(scans));
    QCOMPARE(capture.groupMask, 0x3F);
    QCOMPARE(capture.scanRateHz.value_or(0), 100e3);
    QCOMPARE(capture.channelNames[9], QStringLiteral("strobe"));
    QVERIFY(capture.notes.isEmpty());
    // Mask 0x3F enables all six groups, so there are 6 words per scan: 600000 words.
    QCOMPARE(capture.words.size(), size_t(scans) * 6);
    for (size_t i = 0; i < capture.words.size(); ++i)
        if (capture.words[i] != (t->words[i] & 0xFF))
            QFAIL(qPrintable(QStringLiteral("word %1 differs").arg(i)));
}

// Past 16 M scans a capture is cut, with the file's own count in a note; a
// few lines of VCD stand for 20 M scans.
void tst_vk7248fp_patternFile::captureCutAtItsLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.vcd");
    // On a 1 us timescale the last stamp, #20000000, makes 20 M scans out of two value changes: 1
    // at time 0, 0 from time 1 on.
    QVERIFY(writeFile(path, "$timescale 1 us $end\n$var wire 1 ! d $end\n$enddefinitions "
                            "$end\n#0\n1!\n#1\n0!\n#20000000\n"));
    vk7248fp_loadedPattern capture;
    QString error;
    QVERIFY2(pf::loadCapture(path, &capture, &error), qPrintable(error));
    // The capture keeps only the first maxCaptureScans scans, while fileScans reports the file's
    // 20000000.
    const int most = vk7248fp_loadedPattern::maxCaptureScans;
    QCOMPARE(capture.scans, most);
    QCOMPARE(capture.fileScans, qint64(20000000));
    QVERIFY2(capture.notes.contains(
                 QStringLiteral("The file holds 20000000 scans; only the first %1 were read.")
                     .arg(most)),
             qPrintable(capture.notes.join('\n')));
    QCOMPARE(capture.words.size(), size_t(most));
    // Scan 0 holds the 1 set at #0; every later scan holds the 0 set at #1.
    QCOMPARE(capture.words[0], uint16_t(1));
    QVERIFY(std::all_of(capture.words.begin() + 1, capture.words.end(),
                        [](uint16_t w) { return w == 0; }));
    // A 1 us timescale gives 1e6 scans per second.
    QCOMPARE(capture.scanRateHz.value_or(0), 1e6);
}

void tst_vk7248fp_patternFile::captureRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("sparse"); // a file of this many zero bytes, or -1
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // 4 << 30 is 4294967296 bytes (4 GiB), so this file is one byte over the capture's limit.
    QTest::newRow("one byte over 4 GiB")
        << "huge.vcd" << (qint64(4) << 30) + 1 << QByteArray() << "The file is larger than 4 GiB.";
    // A file of exactly 4 GiB passes the size check and is refused for its zero bytes.
    QTest::newRow("4 GiB itself is read: what it holds decides")
        << "huge.csv" << (qint64(4) << 30) << QByteArray()
        << "It holds binary data, starting with the bytes 00 00 00 00 00 00 00 00: no VCD, "
           "CSV or sigrok session.";
    QTest::newRow("empty") << "empty.vcd" << qint64(-1) << QByteArray() << "The file is empty.";
    QTest::newRow("a folder") << "." << qint64(-1) << QByteArray() << "It is a folder.";
    QTest::newRow("a JPEG image")
        << "shot.csv" << qint64(-1) << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)
        << "It holds binary data, starting with the bytes FF D8 FF E0 00 10 4A 46 (a JPEG "
           "image): no VCD, CSV or sigrok session.";
    QTest::newRow("VCD syntax error")
        << "bad.vcd" << qint64(-1)
        << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n#9x\n")
        << "Line 3: \"#9x\" is not a time.";
}

// The same checks and messages as "From File", at the capture's limits; the
// capture is left as it was.
void tst_vk7248fp_patternFile::captureRefused()
{
    QFETCH(QString, name);
    QFETCH(qint64, sparse);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // "." stands for the temporary folder itself, which is never written.
    QString path = name == "." ? dir.path() : dir.filePath(name);
    if (name != ".") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // sparse ≥ 0 means a file of that many zero bytes; -1 means the row's content is written.
        if (sparse >= 0)
            QVERIFY(f.resize(sparse));
        else
            f.write(content);
    }
    vk7248fp_loadedPattern capture;
    capture.scans = 5;
    QString error;
    QVERIFY(!pf::loadCapture(path, &capture, &error));
    QCOMPARE(error,
             QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(capture.scans, 5);
    QVERIFY(capture.words.empty());
}

void tst_vk7248fp_patternFile::captureCancelled_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("VCD") << "vcd";
    QTest::newRow("CSV") << "csv";
    QTest::newRow("session") << "sr";
}

// A read told to stop fails at once and leaves the capture alone; without
// the word it reports its progress to the end.
void tst_vk7248fp_patternFile::captureCancelled()
{
    QFETCH(QString, format);
    auto t = capturetest::make(0x03, 100000, 10e3, 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("c." + format);
    QVERIFY(writeFile(path, ownFile(format, t->capture, false)));
    vk7248fp_loadProgress progress;
    // The cancel flag is set before the call, so the read must fail with "Loading was cancelled."
    progress.cancel = true;
    vk7248fp_loadedPattern capture;
    capture.scans = 5;
    QString error;
    QVERIFY(!pf::loadCapture(path, &capture, &error, &progress));
    QVERIFY2(error.endsWith(": Loading was cancelled."), qPrintable(error));
    QCOMPARE(capture.scans, 5);

    // The same progress object and the same capture are used again with the flag cleared. The
    // capture must load in full and permille must reach 1000.
    progress.cancel = false;
    QVERIFY2(pf::loadCapture(path, &capture, &error, &progress), qPrintable(error));
    QCOMPARE(progress.permille.load(), 1000);
    QCOMPARE(capture.scans, 100000);
}

void tst_vk7248fp_patternFile::recordingsNameTheirTrigger_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("trigger"); // -1: none marked
    QTest::addColumn<bool>("overrun");
    // Both recording formats run four cases: a trigger at the first, a middle or the last scan, or
    // none, each with or without an overrun.
    for (int format : {int(vk7248fp_recordingFile::Vcd), int(vk7248fp_recordingFile::Csv)}) {
        const char *name = format == vk7248fp_recordingFile::Vcd ? "VCD" : "CSV";
        QTest::addRow("%s, trigger at scan 0", name) << format << qint64(0) << false;
        QTest::addRow("%s, trigger mid-way, an overrun", name) << format << qint64(4321) << true;
        QTest::addRow("%s, trigger at the last scan", name) << format << qint64(9999) << false;
        QTest::addRow("%s, no trigger, an overrun", name) << format << qint64(-1) << true;
    }
}

// A recording's trigger, said in its last comment, comes with the capture
// (and with the pattern alike); the scans are the recording's.
void tst_vk7248fp_patternFile::recordingsNameTheirTrigger()
{
    QFETCH(int, format);
    QFETCH(qint64, trigger);
    QFETCH(bool, overrun);
    const int scans = 10000;
    // Mask 0x0C enables two groups, so each scan takes 2 words in t->words.
    auto t = capturetest::make(0x0C, scans, 833333.333333, 7);
    QTemporaryDir dir;
    const QString path = dir.filePath(format == vk7248fp_recordingFile::Vcd ? "r.vcd" : "r.csv");
    {
        vk7248fp_recordingFile file(vk7248fp_recordingFile::Format(format), t->capture);
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        // Writes 1000 scans at a time. The pointer advances 2 words per scan, so the second call
        // starts at word 2000.
        for (int first = 0; first < scans; first += 1000)
            QVERIFY(file.write(t->words.data() + size_t(first) * 2, 1000, &error));
        if (trigger >= 0)
            QVERIFY(file.markTrigger(trigger, &error));
        QVERIFY(file.finish(overrun, &error));
    }
    // With no trigger marked, both loaders must leave triggerScan empty.
    const std::optional<int64_t> want =
        trigger >= 0 ? std::optional<int64_t>(trigger) : std::nullopt;
    vk7248fp_loadedPattern capture;
    QString error;
    QVERIFY2(pf::loadCapture(path, &capture, &error), qPrintable(error));
    QCOMPARE(capture.scans, scans);
    QVERIFY(capture.triggerScan == want);
    // The pattern made straight from the capture is the reference for the words read back.
    const vk7248fp_loadedPattern pattern =
        vk7248fp_loadedPattern::fromCapture(t->capture, 0, scans);
    QVERIFY(capture.words == pattern.generationBuffer());
    vk7248fp_loadedPattern asPattern;
    QVERIFY2(pf::load(path, &asPattern, &error), qPrintable(error));
    QVERIFY(asPattern.triggerScan == want);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_vk7248fp_patternFile)
#include "tst_vk7248fp_patternFile.moc"
