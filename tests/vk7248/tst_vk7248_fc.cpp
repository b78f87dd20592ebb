/*
 * Tests vk7248_fc against the simulated bench: its identity strings, which 16-bit codes
 * isSupported accepts, error texts passed through from the driver, and how init and initSave treat
 * card numbers, descriptors and null arguments. The bench is configured per test with useBench or
 * useBuiltInBench, faults are injected with failCall and removed with clearFaults, and openObjects
 * shows whether any session is left open. The last test runs the whole selection dialog flow and
 * checks that a card the driver opened with a warning is not kept.
 */
#include "../platform/BenchTestSupport.h"
#include "ModalAnswerer.h"
#include "vk5927fp_fcEnterAddress.h"
#include "vk5927fp_fcEnterAddressFc.h"
#include "vk5927fp_fcSelect.h"
#include "vk7248.h"
#include "vk7248_fc.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

class tst_vk7248_fc : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void isSupported_data();
    void isSupported();
    void errorMessageOfUnknownStatus();
    void errorMessageEmptyWhenDriverCannotTell();
    void initOpensFirstNumberOnly();
    void initSaveRemembersDescriptor_data();
    void initSaveRemembersDescriptor();
    void initSaveCountLimits_data();
    void initSaveCountLimits();
    void nullArgumentsAreRefused();
    void warningOpenIsNotLeftHeld_data();
    void warningOpenIsNotLeftHeld();
};

void tst_vk7248_fc::identity()
{
    vk7248_fc fc(0x7248);
    QCOMPARE(fc.modelCode, 0x7248);
    QCOMPARE(fc.description(), QString("48-Channel Digital I/O Function Card"));
    QCOMPARE(fc.sfpVersion(), QString("4.3.3.12524"));
    QVERIFY(!fc.copyright().isEmpty());
    QVERIFY(!fc.copyright().contains('\n'));

    char revision[vk7248_DRIVER_REVISION_BUFLEN] = {};
    // Session 0 and a null second buffer; driverRevision must return the driver's text unchanged.
    QCOMPARE(vk7248_revision_query(0, revision, nullptr), VI_SUCCESS);
    QCOMPARE(fc.driverRevision(), QString::fromLatin1(revision));
    QVERIFY(!fc.driverRevision().isEmpty());
}

void tst_vk7248_fc::isSupported_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("supported");
    QTest::newRow("hardware id") << 0x7070 << true;
    // Of these codes only 0x7070 is accepted; the model code the class is built with does not
    // count as a hardware id.
    QTest::newRow("model code is not an id") << 0x7248 << false;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("other card") << 0x9010 << false;
    QTest::newRow("all ones") << 0xFFFF << false;
}

void tst_vk7248_fc::isSupported()
{
    QFETCH(int, code);
    vk7248_fc fc;
    QTEST(fc.isSupported(uint16_t(code)), "supported");
}

void tst_vk7248_fc::errorMessageOfUnknownStatus()
{
    vk7248_fc fc;
    // -123456 is not a defined status, yet the text must be non-empty and identical to what the
    // driver gives directly for session 0.
    const QString text = fc.errorMessage(-123456);
    QVERIFY(!text.isEmpty());
    char direct[vk7248_ERROR_MESSAGE_BUFLEN] = {};
    vk7248_error_message(0, -123456, direct);
    QCOMPARE(text, QString::fromLatin1(direct));
}

void tst_vk7248_fc::errorMessageEmptyWhenDriverCannotTell()
{
    // While the driver's own lookup fails, errorMessage returns an empty string; once the fault is
    // cleared, the same status gives text again.
    benchtest::bench().failCall("vk7248_error_message", VI_ERROR_INV_PARAMETER);
    vk7248_fc fc;
    QCOMPARE(fc.errorMessage(VI_ERROR_TMO), QString());
    benchtest::bench().clearFaults();
    QVERIFY(!fc.errorMessage(VI_ERROR_TMO).isEmpty());
}

// One card per session: of the numbers 3 and 5 only 3 reaches the driver.
void tst_vk7248_fc::initOpensFirstNumberOnly()
{
    QVERIFY(benchtest::useBench(R"({"resources": [{"descriptor": "VXI0::2::INSTR", "slot": 2,
        "carrierModel": 4862, "positions": 5, "cards": [{"position": 3}, {"position": 5}]}]})"));
    vk7248_fc fc;
    const int16_t numbers[] = {3, 5};
    uint32_t first = 0;
    // With a count of 1 only numbers[0], card 3, is opened; card 5 stays free for the next open.
    QCOMPARE(fc.init("VXI0::2::INSTR", numbers, 1, 1, &first), VI_SUCCESS);
    // Card 5 is still free; card 3 is not.
    const int16_t five[] = {5};
    uint32_t second = 0;
    QCOMPARE(fc.init("VXI0::2::INSTR", five, 1, 1, &second), VI_SUCCESS);
    uint32_t third = 0;
    // Card 3, the first in the list, is held by the first session, so this open is refused with
    // CARD_IN_USE.
    QCOMPARE(fc.init("VXI0::2::INSTR", numbers, 1, 1, &third), vk7248_ERROR_CARD_IN_USE);
    QCOMPARE(fc.close(first), VI_SUCCESS);
    QCOMPARE(fc.close(second), VI_SUCCESS);
}

void tst_vk7248_fc::initSaveRemembersDescriptor_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    QTest::newRow("short") << 14 << 14;
    QTest::newRow("exactly 2047") << 2047 << 2047;
    QTest::newRow("2048") << 2048 << 2047;
    // Any descriptor longer than 2047 characters is cut to its first 2047.
    QTest::newRow("3000") << 3000 << 2047;
}

void tst_vk7248_fc::initSaveRemembersDescriptor()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    QByteArray descriptor;
    // Character i is 'A' + i % 26, so the cut point shows in the comparison.
    for (int i = 0; i < length; ++i)
        descriptor.append(char('A' + i % 26));
    vk7248_fc fc;
    const int16_t numbers[] = {1};
    uint32_t vi = 0;
    // The status is ignored: only the remembered descriptor is checked.
    fc.initSave(descriptor.constData(), numbers, 1, 1, 1, &vi);
    QCOMPARE(fc.savedResourceName(), QString::fromLatin1(descriptor.left(kept)));
}

void tst_vk7248_fc::initSaveCountLimits_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kept");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("256") << 256 << 256;
    QTest::newRow("above the list") << 300 << 256;
    QTest::newRow("int16 max") << 32767 << 256;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -5 << 0;
}

// The list holds 256 numbers; a count below 1 leaves nothing to open, so the
// driver is not called and the open is refused.
void tst_vk7248_fc::initSaveCountLimits()
{
    QFETCH(int, count);
    QFETCH(int, kept);
    // Entry i holds i + 3 and the array is one longer than needed; for a count of 300 it has 301
    // entries, 3 through 303.
    QVector<int16_t> numbers(qMax(count, 1) + 1);
    for (int i = 0; i < numbers.size(); ++i)
        numbers[i] = int16_t(i + 3);
    vk7248_fc fc;
    uint32_t vi = 0;
    const int32_t status =
        fc.initSave("VXI0::1::INSTR", numbers.constData(), int16_t(count), 1, 1, &vi);
    QCOMPARE(fc.savedFcCount(), kept);
    if (kept > 0) {
        QCOMPARE(fc.savedFcNumber(0), uint16_t(3));
        // The last kept entry is index kept - 1, which holds kept + 2: 258 when 256 are kept.
        QCOMPARE(fc.savedFcNumber(kept - 1), uint16_t(kept + 2));
    } else {
        QCOMPARE(status, int32_t(VI_ERROR_INV_PARAMETER));
        // With nothing saved, reinit is refused as well.
        QCOMPARE(fc.reinit(&vi), int32_t(VI_ERROR_INV_PARAMETER));
    }
    // An index at the saved count reads 0: savedFcNumber(256) is 0 when 256 are kept.
    QCOMPARE(fc.savedFcNumber(kept), uint16_t(0));
}

void tst_vk7248_fc::nullArgumentsAreRefused()
{
    vk7248_fc fc;
    const int16_t numbers[] = {1};
    uint32_t vi = 0;
    QCOMPARE(fc.init(nullptr, numbers, 1, 1, &vi), int32_t(VI_ERROR_INV_PARAMETER));
    QCOMPARE(fc.init("VXI0::1::INSTR", nullptr, 1, 1, &vi), int32_t(VI_ERROR_INV_PARAMETER));
    QCOMPARE(fc.init("VXI0::1::INSTR", numbers, 1, 1, nullptr), int32_t(VI_ERROR_INV_PARAMETER));
    // A refused initSave leaves no remembered descriptor.
    QCOMPARE(fc.initSave(nullptr, nullptr, 1, 1, 1, &vi), int32_t(VI_ERROR_INV_PARAMETER));
    QCOMPARE(fc.savedResourceName(), QString());
}

void tst_vk7248_fc::warningOpenIsNotLeftHeld_data()
{
    QTest::addColumn<bool>("secondTry");
    QTest::newRow("opened on the second try") << true;
    QTest::newRow("given up after Try Again") << false;
}

// The driver opens a card and warns: the connection flow reports it as
// unavailable, and must not keep it open, or no later attempt could have it.
void tst_vk7248_fc::warningOpenIsNotLeftHeld()
{
    QFETCH(bool, secondTry);
    QTemporaryDir settings;
    // Points the profile directory at a temporary one, so anything the dialogs store there is kept
    // out of the real profile.
    qputenv("ALLUSERSPROFILE", settings.path().toLocal8Bit());
    QVERIFY(benchtest::useBuiltInBench());
    // Only the first vk7248_init is made to return a warning; a second attempt opens normally.
    QVERIFY(benchtest::bench().failCall("vk7248_init", VI_WARN_UNKNOWN_STATUS, 1));
    // Fills the first address row with the descriptor and the card number at index 1, then accepts
    // the dialog.
    const auto typeAddress = [](QDialog *d) {
        auto *address = qobject_cast<vk5927fp_fcEnterAddress *>(d);
        address->rows[0]->descriptorBox->setEditText(QStringLiteral("VXI0::1::INSTR"));
        address->rows[0]->fcNumberBox->setCurrentIndex(1);
        address->accept();
    };
    vk7248_fc fc;
    int result = -1;
    uint32_t vi = 0;
    {
        vk5927fp_fcSelect select(&fc, 0);
        ModalAnswerer answerer;
        answerer.answer("Enter Address");
        answerer.act(typeAddress);
        // "Try Again" answers the unavailable box; after it comes either a second address entry or
        // "Cancel".
        answerer.answer("Try Again");
        if (secondTry) {
            answerer.answer("Enter Address");
            answerer.act(typeAddress);
        } else {
            answerer.answer("Cancel");
        }
        result = select.connectFC();
        vi = select.vi;
        QVERIFY(answerer.seen.size() > 2);
        QVERIFY2(answerer.seen[2].text.startsWith("Selected 7248 Function Card is unavailable."),
                 qPrintable(answerer.seen[2].text));
    }
    // connectFC gives 1 when the second try opens the card and 0 when the user cancels.
    QCOMPARE(result, secondTry ? 1 : 0);
    if (secondTry) {
        QVERIFY(vi != 0);
        // Only the second open is still held; the one opened with the warning has already been
        // closed.
        QCOMPARE(benchtest::bench().openObjects(), size_t(1));
        QCOMPARE(fc.close(vi), VI_SUCCESS);
    }
    QCOMPARE(benchtest::bench().openObjects(), size_t(0));
}

QTEST_MAIN(tst_vk7248_fc)
#include "tst_vk7248_fc.moc"
