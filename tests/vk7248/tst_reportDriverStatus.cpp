/*
 * Drives reportDriverStatus with a range of driver statuses and checks which message box each one
 * brings. ModalAnswerer catches the box, answers it and records its icon, title and text. The
 * expected text is built by putting the driver's own message for the status, taken from
 * vk7248_error_message, into the row's format. A zero status must show no box at all.
 */
#include "ModalAnswerer.h"
#include "reportDriverStatus.h"
#include "vk7248.h"

#include <QtTest>

class tst_reportDriverStatus : public QObject
{
    Q_OBJECT

private slots:
    void reports_data();
    void reports();
};

void tst_reportDriverStatus::reports_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("format");

    // Success shows nothing, so the remaining columns are left empty.
    QTest::newRow("success") << 0 << false << 0 << QString() << QString();
    QTest::newRow("error") << int(VI_ERROR_RSRC_NFOUND) << true << int(QMessageBox::Critical)
                           << "Kestrion  SFP Error message"
                           << "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val) failed due to "
                              "[%1]\nDo you want to exit?";
    QTest::newRow("driver error") << int(vk7248_ERROR_GROUP_NOT_OUTPUT) << true
                                  << int(QMessageBox::Critical) << "Kestrion  SFP Error message"
                                  << "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val) failed "
                                     "due to [%1]\nDo you want to exit?";
    QTest::newRow("warning") << int(vk7248_WARN_NSUP_ID_QUERY) << true << int(QMessageBox::Warning)
                             << "Kestrion  SFP Warning message"
                             << "Warning: [%1]";
    // 17 is not a defined warning, yet it still gets a warning box, and the driver still supplies
    // a text for it.
    QTest::newRow("unknown warning")
        << 17 << true << int(QMessageBox::Warning) << "Kestrion  SFP Warning message"
        << "Warning: [%1]";
}

void tst_reportDriverStatus::reports()
{
    QFETCH(int, status);
    QFETCH(bool, boxShown);
    ModalAnswerer answerer;
    // Negative statuses get a box that asks whether to exit, answered "No"; any other status is
    // answered "OK".
    answerer.answer(status < 0 ? "No" : "OK");
    reportDriverStatus(status, "vk7248_readGroup(d_vi, vk7248_8BIT_GROUP1+gId, &val)");
    QCOMPARE(answerer.seen.size(), boxShown ? 1 : 0);
    if (!boxShown)
        return;

    // The buffer is zeroed, so a driver that writes nothing leaves an empty string, which the
    // check at 377 catches.
    char driverText[vk7248_ERROR_MESSAGE_BUFLEN] = {};
    QCOMPARE(vk7248_error_message(0, status, driverText), VI_SUCCESS);
    QVERIFY(driverText[0] != 0);
    QFETCH(QString, format);
    QTEST(int(answerer.seen[0].icon), "icon");
    QTEST(answerer.seen[0].title, "title");
    // For example, the format "Warning: [%1]" with driver text X must give exactly "Warning: [X]".
    QCOMPARE(answerer.seen[0].text, format.arg(QString::fromLatin1(driverText)));
}

QTEST_MAIN(tst_reportDriverStatus)
#include "tst_reportDriverStatus.moc"
