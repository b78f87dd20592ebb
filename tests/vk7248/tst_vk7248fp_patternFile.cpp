#include "CaptureTestSupport.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QtTest>

namespace pf = vk7248fp_patternFile;
using Format = pf::Format;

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
};

void tst_vk7248fp_patternFile::formatOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Format>("format");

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
    QTest::newRow("nothing to go by: .sr") << "x.sr" << QByteArray() << Format::Sr;
    QTest::newRow("nothing to go by: .vcd") << "x.vcd" << QByteArray("  ") << Format::Vcd;
    QTest::newRow("nothing to go by: other") << "x.dat" << QByteArray() << Format::Csv;
}

void tst_vk7248fp_patternFile::formatOf()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTEST(pf::formatOf(name, content), "format");
}

// The content decides; a name that says otherwise is noted.
void tst_vk7248fp_patternFile::loadsByContentWhateverTheName()
{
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
        QCOMPARE(p.notes.value(0), c.note ? QLatin1String(c.note) : QString());
        QFile::remove(path);
    }
}

void tst_vk7248fp_patternFile::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<sparse N>" for a file of N zero bytes
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "" << QByteArray() << "No such file or directory.";
    QTest::newRow("a folder") << "." << QByteArray() << "It is a folder.";
    QTest::newRow("a device") << "/dev/null" << QByteArray() << "It is not a regular file.";
    QTest::newRow("empty") << "empty.csv" << QByteArray("") << "The file is empty.";
    QTest::newRow("only blanks") << "blank.vcd" << QByteArray(" \n\r\n\t") << "The file is empty.";
    QTest::newRow("one byte over 64 MiB")
        << "big.vcd" << QByteArray("<sparse 67108865>") << "The file is larger than 64 MiB.";
    QTest::newRow("VCD syntax error")
        << "bad.vcd" << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n#0 2!\n")
        << "Line 3: \"2!\" is not a value change.";
    QTest::newRow("CSV syntax error") << "bad.csv" << QByteArray("G1\n0x01\n0x100\n")
                                      << "Line 3: A value in column \"G1\" is above 255.";
    QTest::newRow("CSV named .vcd, an error: how it was read")
        << "bad.vcd" << QByteArray("G1\n0x01\n0x100\n")
        << "The file is named .vcd but holds CSV and was read as such. Line 3: A value in "
           "column \"G1\" is above 255.";
    QTest::newRow("a PNG image: described, not echoed")
        << "shot.vcd" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
        << "It holds binary data, starting with the bytes 89 50 4E 47 0D 0A 1A 0A (a PNG "
           "image): no VCD, CSV or sigrok session.";
    QTest::newRow("a zip archive that is no sigrok session")
        << "other.sr" << QByteArray("<zip without version>")
        << "The zip archive has no \"version\": it is no sigrok session.";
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
    QString path = name.startsWith('/')
                       ? name
                       : dir.filePath(name.isEmpty() ? QStringLiteral("missing.vcd") : name);
    if (!name.isEmpty() && name != "." && !name.startsWith('/')) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (content.startsWith("<sparse ")) {
            QVERIFY(f.resize(content.mid(8).chopped(1).toLongLong()));
        } else if (content == "<zip without version>") {
            // A session whose "version" entry is renamed: a sound zip archive.
            auto t = capturetest::make(0x01, 5, 10e3);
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
    QVERIFY(f.resize(vk7248fp_importMath::maxFileBytes));
    f.close();
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY(!pf::load(path, &p, &error));
    QVERIFY2(error.endsWith(": no VCD, CSV or sigrok session."), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_vk7248fp_patternFile)
#include "tst_vk7248fp_patternFile.moc"
