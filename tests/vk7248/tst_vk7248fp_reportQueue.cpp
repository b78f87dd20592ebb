// A run's reports as boxes: one at a time, in the order they came, none on
// top of another, and nothing once the queue is closed.
#include "ModalAnswerer.h"
#include "TabTestSupport.h"
#include "reportDriverStatus.h"
#include "vk7248fp_reportQueue.h"

#include <QMessageBox>
#include <QtTest>

#include <algorithm>

using namespace tabtest;

class tst_vk7248fp_reportQueue : public QObject
{
    Q_OBJECT

private slots:
    void reportTexts_data();
    void reportTexts();
    void reportsWaitForTheOpenBox();
    void closedQueueShowsNothing();
};

void tst_vk7248fp_reportQueue::reportTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("plain"); // a text for the error box instead of a status
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << int(VI_ERROR_TMO) << QString()
                           << errorBoxText("vk7248_stopAsyncIO (d_vi, 0)", VI_ERROR_TMO)
                           << int(QMessageBox::Critical);
    QTest::newRow("warning") << int(vk7248_WARN_NSUP_ID_QUERY) << QString()
                             << "Warning: [" + driverText(vk7248_WARN_NSUP_ID_QUERY) + "]"
                             << int(QMessageBox::Warning);
    QTest::newRow("plain error") << 0 << "FIFO underrun happend. Pattern Generation is stopped."
                                 << "FIFO underrun happend. Pattern Generation is stopped.\nDo "
                                    "you want to exit?"
                                 << int(QMessageBox::Critical);
    QTest::newRow("success: no box") << 0 << QString() << QString() << 0;
}

void tst_vk7248fp_reportQueue::reportTexts()
{
    QFETCH(int, status);
    QFETCH(QString, plain);
    QFETCH(QString, text);
    QFETCH(int, icon);
    vk7248fp_reportQueue queue;
    ModalAnswerer answerer;
    answerer.answer(icon == QMessageBox::Warning ? "OK" : "No");
    if (plain.isEmpty())
        queue.postDriverStatus(status, QStringLiteral("vk7248_stopAsyncIO (d_vi, 0)"));
    else
        queue.postError(plain);
    if (text.isEmpty()) {
        QCOMPARE(answerer.seen.size(), 0);
        return;
    }
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, text);
    QCOMPARE(int(answerer.seen[0].icon), icon);
}

// Reports that arrive while a box is open (a run goes on meanwhile) wait for
// it and then come one after another, in order.
void tst_vk7248fp_reportQueue::reportsWaitForTheOpenBox()
{
    vk7248fp_reportQueue queue;
    ModalAnswerer answerer;
    QList<int> openBoxes;
    auto countAndAnswer = [&](QDialog *d) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        openBoxes << int(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
            return qobject_cast<QMessageBox *>(w) && w->isVisible();
        }));
        d->reject();
    };
    answerer.act([&](QDialog *d) {
        // The first box is open: two more reports arrive.
        queue.postDriverStatus(VI_ERROR_TMO, QStringLiteral("second"));
        queue.postError(QStringLiteral("third"));
        QCOMPARE(queue.waiting(), 2);
        countAndAnswer(d);
    });
    answerer.act(countAndAnswer);
    answerer.act(countAndAnswer);
    queue.postError(QStringLiteral("first"));

    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY(answerer.seen[0].text.startsWith("first"));
    QVERIFY(answerer.seen[1].text.startsWith("second failed due to"));
    QVERIFY(answerer.seen[2].text.startsWith("third"));
    QCOMPARE(openBoxes, (QList<int>{1, 1, 1}));
    QCOMPARE(queue.waiting(), 0);
}

// After the user said exit: what waits is dropped and nothing more shows.
void tst_vk7248fp_reportQueue::closedQueueShowsNothing()
{
    vk7248fp_reportQueue queue;
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        queue.postError(QStringLiteral("dropped"));
        queue.close();
        d->reject();
    });
    queue.postError(QStringLiteral("first"));
    queue.postDriverStatus(VI_ERROR_TMO, QStringLiteral("after closing"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(queue.waiting(), 0);
}

QTEST_MAIN(tst_vk7248fp_reportQueue)
#include "tst_vk7248fp_reportQueue.moc"
