/*
 * Drives the function-card address dialog against a FakeCard. ALLUSERSPROFILE is redirected to a
 * temporary directory, so the INI file the dialog reads and writes lies where init can delete it
 * before each case. For a single-card model the dialog builds one entry row; for a multi-card
 * model it builds eight rows, gated by a count box. loadDefaults fills the rows from the file.
 * readEntries returns what is typed in the rows in use and saves every row, its FC number and a
 * descriptor history back to the file. Most cases therefore type, read, and then build a fresh
 * dialog to see what was kept.
 */
#include "FakeCard.h"
#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_genFC.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Lists a combo box's entries in display order, which is the order the history checks expect.
QStringList items(QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}
} // namespace

class tst_vk5927fp_fcEnterAddress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settingsFilePath_data();
    void settingsFilePath();
    void singleRowDialog();
    void multiCardDialog();
    void noFileGivesDefaults();
    void historyKeepsFiveMostRecent_data();
    void historyKeepsFiveMostRecent();
    void storedCount_data();
    void storedCount();
    void awkwardDescriptorsRoundTrip_data();
    void awkwardDescriptorsRoundTrip();
    void brokenOrReadOnlyFileStillWorks();
    void multiCardReturnsRowsInUse();

private:
    // One directory serves all cases. init removes only the INI file, so each case starts without
    // stored values.
    QTemporaryDir dir;
    // A single-card model. The dialog shows it as 7248, in the title and as the INI group name.
    FakeCard card{0x7248};
};

void tst_vk5927fp_fcEnterAddress::init()
{
    QVERIFY(dir.isValid());
    // Must happen before any dialog is built, since the dialog takes its settings path from this
    // variable, as singleRowDialog checks.
    qputenv("ALLUSERSPROFILE", dir.path().toLocal8Bit());
    QFile::remove(dir.path() + "/Quorvel/DefaultInstrDescr.ini");
}

void tst_vk5927fp_fcEnterAddress::settingsFilePath_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("path");
    QTest::newRow("profile set") << "/srv/all"
                                 << "/home/u/.config"
                                 << "/srv/all/Quorvel/DefaultInstrDescr.ini";
    // An empty profile falls back to the config directory given as the second argument.
    QTest::newRow("profile unset") << ""
                                   << "/home/u/.config"
                                   << "/home/u/.config/Quorvel/DefaultInstrDescr.ini";
}

void tst_vk5927fp_fcEnterAddress::settingsFilePath()
{
    QFETCH(QString, profile);
    QFETCH(QString, config);
    QFETCH(QString, path);
    // The expected path goes through toNativeSeparators, so on Windows it is compared with
    // backslashes.
    QCOMPARE(vk5927fp_fcEnterAddress::settingsFilePath(profile, config),
             QDir::toNativeSeparators(path));
}

void tst_vk5927fp_fcEnterAddress::singleRowDialog()
{
    vk5927fp_fcEnterAddress dialog(&card);
    QCOMPARE(dialog.windowTitle(), QString("Kestrion 7248 SFP: Enter Function Card Address"));
    QCOMPARE(dialog.settingsFile(),
             QDir::toNativeSeparators(dir.path() + "/Quorvel/DefaultInstrDescr.ini"));
    QVERIFY(dialog.rows[0]);
    // A single-card model builds only row 0. Rows 1..7 stay null, and code must check them before
    // use.
    for (int n = 1; n < 8; ++n)
        QVERIFY(!dialog.rows[n]);
    dialog.show();
    // Visibility is only meaningful after show(). The count box stays hidden for a single-card
    // model.
    QVERIFY(!dialog.countBox->isVisible());
    QComboBox *fcBox = dialog.rows[0]->fcNumberBox;
    // Index 0 is the "Select" placeholder, so index n picks FC n, and index 0 means no card was
    // chosen.
    QCOMPARE(items(fcBox), (QStringList{"Select", "FC 1", "FC 2", "FC 3", "FC 4", "FC 5", "FC 6",
                                        "FC 7", "FC 8"}));
    QVERIFY(dialog.rows[0]->descriptorBox->isEditable());
}

void tst_vk5927fp_fcEnterAddress::multiCardDialog()
{
    FakeCard multi(0x8532);
    vk5927fp_fcEnterAddress dialog(&multi);
    QCOMPARE(dialog.windowTitle(), QString("Kestrion 8532 SFP: Enter Addresses of Function Cards"));
    for (int n = 0; n < 8; ++n)
        QVERIFY(dialog.rows[n]);
    // Count index 2 means three cards. Rows 0..2 are enabled and rows 3..7 disabled, though all
    // eight exist.
    dialog.countBox->setCurrentIndex(2);
    for (int n = 0; n < 8; ++n)
        QCOMPARE(dialog.rows[n]->isEnabled(), n < 3);
}

void tst_vk5927fp_fcEnterAddress::noFileGivesDefaults()
{
    vk5927fp_fcEnterAddress dialog(&card);
    dialog.loadDefaults();
    // With no INI file, the history holds just the default descriptor, and both the FC and count
    // boxes sit at index 0.
    QCOMPARE(items(dialog.rows[0]->descriptorBox), QStringList{"TCPIP::192.168.2.100::INSTR"});
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QString("TCPIP::192.168.2.100::INSTR"));
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentIndex(), 0);
    QCOMPARE(dialog.countBox->currentIndex(), 0);
}

void tst_vk5927fp_fcEnterAddress::historyKeepsFiveMostRecent_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("history");
    QTest::newRow("first entry") << QStringList{"VXI0::1::INSTR"}
                                 << QStringList{"VXI0::1::INSTR", "TCPIP::192.168.2.100::INSTR"};
    // A repeated entry moves to the top instead of appearing twice. For A, B, A, the history reads
    // A, B, default.
    QTest::newRow("repeat moves to top")
        << QStringList{"A", "B", "A"} << QStringList{"A", "B", "TCPIP::192.168.2.100::INSTR"};
    // The history keeps five entries. After six typed ones, the oldest (A) and the default have
    // both been pushed out.
    QTest::newRow("only five stay")
        << QStringList{"A", "B", "C", "D", "E", "F"} << QStringList{"F", "E", "D", "C", "B"};
    QTest::newRow("same again") << QStringList{"A", "A"}
                                << QStringList{"A", "TCPIP::192.168.2.100::INSTR"};
}

void tst_vk5927fp_fcEnterAddress::historyKeepsFiveMostRecent()
{
    QFETCH(QStringList, typed);
    // Each entry goes through its own dialog, so each passes a full load, read and save cycle, as
    // separate openings would.
    for (const QString &t : typed) {
        vk5927fp_fcEnterAddress dialog(&card);
        dialog.loadDefaults();
        dialog.rows[0]->descriptorBox->setEditText(t);
        dialog.rows[0]->fcNumberBox->setCurrentIndex(2);
        QStringList descriptors;
        QList<int> numbers;
        dialog.readEntries(descriptors, numbers);
        QCOMPARE(descriptors, QStringList{t});
        QCOMPARE(numbers, QList<int>{2});
    }
    vk5927fp_fcEnterAddress dialog(&card);
    dialog.loadDefaults();
    QTEST(items(dialog.rows[0]->descriptorBox), "history");
    // The FC number chosen in the last round is restored along with the history.
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentIndex(), 2);

    QSettings file(dialog.settingsFile(), QSettings::IniFormat);
    // A single-card model stores a count of 1.
    QCOMPARE(file.value("7248/FC_Count").toInt(), 1);
    QFETCH(QStringList, history);
    // Slots past the history's length must hold no descriptor. A two-entry history leaves slots
    // 3..5 of row 1 empty, and a five-entry history checks none.
    for (int k = history.size() + 1; k <= 5; ++k)
        QCOMPARE(file.value(QString("7248/1.%1.Descriptor").arg(k)).toString(), QString());
}

void tst_vk5927fp_fcEnterAddress::storedCount_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("nine") << "9" << 0;
    QTest::newRow("text") << "many" << 0;
    // A valid count n selects index n - 1, so 3 gives 2 and 8 gives 7. Counts of 0, 9 or text fall
    // back to index 0.
    QTest::newRow("three") << "3" << 2;
    QTest::newRow("eight") << "8" << 7;
}

void tst_vk5927fp_fcEnterAddress::storedCount()
{
    QFETCH(QString, stored);
    FakeCard multi(0x8540);
    vk5927fp_fcEnterAddress dialog(&multi);
    {
        // Scoped so that the QSettings object writes its values to disk when destroyed, before the
        // dialog reads the file.
        QSettings file(dialog.settingsFile(), QSettings::IniFormat);
        file.setValue("8540/FC_Count", stored);
        // FC numbers that are not a number, or are out of range, leave their boxes at "Select".
        file.setValue("8540/1.FC_Number", "junk");
        file.setValue("8540/2.FC_Number", "99");
    }
    dialog.loadDefaults();
    QTEST(dialog.countBox->currentIndex(), "index");
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentIndex(), 0);
    QCOMPARE(dialog.rows[1]->fcNumberBox->currentIndex(), 0);
}

void tst_vk5927fp_fcEnterAddress::awkwardDescriptorsRoundTrip_data()
{
    QTest::addColumn<QString>("descriptor");
    // Values an INI file could misread: commas, surrounding blanks, non-Latin-1 text, a long
    // string, and text that looks like a group header and key. Each must come back unchanged.
    QTest::newRow("commas") << "TCPIP::1.2.3.4::INSTR,VXI0::1::INSTR";
    QTest::newRow("spaces around") << "  VXI0::1::INSTR  ";
    QTest::newRow("non latin-1") << QString::fromUtf8("TCPIP::прибор::INSTR");
    QTest::newRow("3000 characters") << QString(3000, QLatin1Char('x'));
    QTest::newRow("ini syntax") << "[7248]\n1.1.Descriptor=evil;#";
}

void tst_vk5927fp_fcEnterAddress::awkwardDescriptorsRoundTrip()
{
    QFETCH(QString, descriptor);
    {
        vk5927fp_fcEnterAddress dialog(&card);
        dialog.loadDefaults();
        dialog.rows[0]->descriptorBox->setEditText(descriptor);
        QStringList descriptors;
        QList<int> numbers;
        dialog.readEntries(descriptors, numbers);
        // readEntries returns the text exactly as typed, blanks included.
        QCOMPARE(descriptors, QStringList{descriptor});
    }
    vk5927fp_fcEnterAddress dialog(&card);
    dialog.loadDefaults();
    // A fresh dialog shows the value at the top of the history, above the default.
    QCOMPARE(items(dialog.rows[0]->descriptorBox),
             (QStringList{descriptor, "TCPIP::192.168.2.100::INSTR"}));
}

void tst_vk5927fp_fcEnterAddress::brokenOrReadOnlyFileStillWorks()
{
    const QString path = dir.path() + "/Quorvel/DefaultInstrDescr.ini";
    QDir().mkpath(dir.path() + "/Quorvel");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Control bytes, invalid UTF-8, broken group headers and an empty FC_Count leave the file
        // mostly unreadable.
        f.write("\x01\x02[[[7248\n=\n\xff\xfe garbage \n[7248]\nFC_Count=\n");
    }
    // With only owner read permission, the dialog can read the file but not save to it.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    vk5927fp_fcEnterAddress dialog(&card);
    dialog.loadDefaults();
    // The defaults still load, and readEntries still returns the typed values, even though saving
    // cannot succeed.
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QString("TCPIP::192.168.2.100::INSTR"));
    dialog.rows[0]->fcNumberBox->setCurrentIndex(1);
    QStringList descriptors;
    QList<int> numbers;
    dialog.readEntries(descriptors, numbers);
    QCOMPARE(descriptors, QStringList{"TCPIP::192.168.2.100::INSTR"});
    QCOMPARE(numbers, QList<int>{1});
    // Write permission is restored so that the file can be removed later.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void tst_vk5927fp_fcEnterAddress::multiCardReturnsRowsInUse()
{
    FakeCard multi(0x8532);
    vk5927fp_fcEnterAddress dialog(&multi);
    dialog.loadDefaults();
    // Count index 2 puts three rows in use, while all eight rows are filled below.
    dialog.countBox->setCurrentIndex(2);
    for (int n = 0; n < 8; ++n) {
        dialog.rows[n]->descriptorBox->setEditText(QString("VXI0::%1::INSTR").arg(n + 1));
        // Row n gets descriptor VXI0::(n+1) and FC n + 1, so each row can be told apart in the
        // file.
        dialog.rows[n]->fcNumberBox->setCurrentIndex(n % 8 + 1);
    }
    QStringList descriptors;
    QList<int> numbers;
    dialog.readEntries(descriptors, numbers);
    // Only the rows within the count are returned. Row 8, outside the count, is still saved with
    // its descriptor and FC number, and the count is stored as 3.
    QCOMPARE(descriptors, (QStringList{"VXI0::1::INSTR", "VXI0::2::INSTR", "VXI0::3::INSTR"}));
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    QSettings file(dialog.settingsFile(), QSettings::IniFormat);
    QCOMPARE(file.value("8532/8.1.Descriptor").toString(), QString("VXI0::8::INSTR"));
    QCOMPARE(file.value("8532/8.FC_Number").toInt(), 8);
    QCOMPARE(file.value("8532/FC_Count").toInt(), 3);
}

QTEST_MAIN(tst_vk5927fp_fcEnterAddress)
#include "tst_vk5927fp_fcEnterAddress.moc"
