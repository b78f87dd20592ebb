/*
 * Checks that vk7248fp_curveData, built over x and y arrays, reports the same size and the same
 * bounding rectangle that Qwt's qwtBoundingRect finds by walking a QwtPointArrayData copy of those
 * samples.
 */
#include "vk7248fp_curveData.h"

#include <QtTest>

#include <qwt_series_data.h>

// The bounding rectangle the curve hands to autoscaling is the one Qwt
// would compute by walking every sample.
class tst_vk7248fp_curveData : public QObject
{
    Q_OBJECT

private slots:
    void boundingRect_data();
    void boundingRect();
};

void tst_vk7248fp_curveData::boundingRect_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    // Each x is repeated so the curve draws vertical edges; the rectangle must span x 0 to 3 and y
    // 0.2 to 1.0.
    QTest::newRow("rising and falling edge")
        << QVector<double>{0, 0, 1, 1, 2, 2, 3, 3}
        << QVector<double>{0.2, 1.0, 1.0, 1.0, 1.0, 0.2, 0.2, 0.2};
    QTest::newRow("constant high, page start 100")
        << QVector<double>{100, 100, 101, 101} << QVector<double>{9.4, 9.4, 9.4, 9.4};
    QTest::newRow("one scan") << QVector<double>{7, 7} << QVector<double>{5.0, 5.0};
    // An empty series must give the same rectangle that Qwt returns for no samples.
    QTest::newRow("empty") << QVector<double>{} << QVector<double>{};
}

void tst_vk7248fp_curveData::boundingRect()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    const vk7248fp_curveData data(x.constData(), y.constData(), x.size());
    QCOMPARE(int(data.size()), x.size());
    const QwtPointArrayData reference(x, y);
    QCOMPARE(data.boundingRect(), qwtBoundingRect(reference));
}

QTEST_MAIN(tst_vk7248fp_curveData)
#include "tst_vk7248fp_curveData.moc"
