#include "vk7248fp_cursorReadout.h"

#include <QtTest>

#include <QLabel>
#include <QRegularExpression>

class tst_vk7248fp_cursorReadout : public QObject
{
    Q_OBJECT

private slots:
    void neverCutInsideAValue_data();
    void neverCutInsideAValue();
    void rangeAndActiveCursor();
};

void tst_vk7248fp_cursorReadout::neverCutInsideAValue_data()
{
    QTest::addColumn<int>("width");

    QTest::newRow("wide: whole") << 1400;
    QTest::newRow("a panel at its narrowest") << 560;
    QTest::newRow("narrow") << 330;
    QTest::newRow("very narrow") << 140;
}

// The measured fault: "... G5=0xF6 G6=0" for G6=0xF6, six groups, a cursor
// off the page, the narrowest window. A line is cut before a value, ends in
// " ..." and has itself whole in its tooltip; one that fits stays whole.
void tst_vk7248fp_cursorReadout::neverCutInsideAValue()
{
    QFETCH(int, width);
    QWidget window;
    auto *readout = new vk7248fp_cursorReadout(&window);
    const QString a = QStringLiteral("A: scan 16383 (right of view), 19.66 ms, G1=0xF6 G2=0xF6 "
                                     "G3=0xF6 G4=0xF6 G5=0xF6 G6=0xF6");
    const QString b = QStringLiteral("B: scan 3, external clock, G1=0x01");
    readout->setLines(a, b, QStringLiteral("B-A: place both cursors to measure between them"));
    readout->resize(width, readout->sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLabel *label = readout->cursorLabel(0);
    const QString shown = label->text();
    QCOMPARE(readout->fullLine(0), a);
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width() ||
                 shown.endsWith(QChar(0x2026)),
             qPrintable(shown));
    if (shown == a) {
        QCOMPARE(label->toolTip(), label->whatsThis());
        return;
    }
    QCOMPARE(label->toolTip(), a);
    QVERIFY(label->whatsThis().startsWith(QStringLiteral("Shows the scan")));
    if (shown.endsWith(QStringLiteral(" ..."))) {
        // What is left is the line up to a value's end: every group value
        // in it whole.
        const QString kept = shown.chopped(4);
        QVERIFY2(a.startsWith(kept), qPrintable(kept));
        const QString rest = a.mid(kept.size());
        QVERIFY2(rest.startsWith(QStringLiteral(", ")) || rest.startsWith(QStringLiteral(" ")),
                 qPrintable(rest));
        QVERIFY(!kept.contains(QRegularExpression(QStringLiteral("G\\d=0?x?[0-9A-F]?$"))));
    } else {
        // Too narrow for even the first value: Qt's eliding of what fits.
        QVERIFY(width < 200);
    }
    // Wider again: the whole line comes back.
    readout->resize(1400, readout->height());
    QCoreApplication::processEvents();
    QCOMPARE(label->text(), a);
    QCOMPARE(readout->cursorLabel(1)->text(), b);
}

void tst_vk7248fp_cursorReadout::rangeAndActiveCursor()
{
    QWidget window;
    auto *readout = new vk7248fp_cursorReadout(&window);
    readout->setRange(QStringLiteral("Shown: scans 202-216 of 16384, 18.00 us"));
    QCOMPARE(readout->rangeLabel()->text(),
             QStringLiteral("Shown: scans 202-216 of 16384, 18.00 us"));
    readout->setActiveCursor(1);
    QVERIFY(readout->cursorLabel(1)->font().bold());
    QVERIFY(!readout->cursorLabel(0)->font().bold());
    readout->setActiveCursor(0);
    QVERIFY(readout->cursorLabel(0)->font().bold());
    QVERIFY(!readout->cursorLabel(1)->font().bold());
}

QTEST_MAIN(tst_vk7248fp_cursorReadout)
#include "tst_vk7248fp_cursorReadout.moc"
