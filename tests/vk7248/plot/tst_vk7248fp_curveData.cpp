/*
 * Checks that the bounding rectangle vk7248fp_curveData gives Qwt for autoscaling equals the one
 * qwtBoundingRect finds by walking every sample, even after a larger fill has left other points in
 * the arrays. It also checks that refills of many sizes keep the same x array. As the rows show,
 * fill returns the number of points, two for each scan, and the curve's size() then equals that
 * count.
 */
#include "vk7248fp_curveData.h"

#include <QtTest>

#include <qwt_series_data.h>

#include <vector>

using Words = QVector<quint16>;

// The bounding rectangle the curve hands to autoscaling is the one Qwt
// would compute by walking every sample, after any sequence of refills; a
// refill reuses the arrays.
class tst_vk7248fp_curveData : public QObject
{
    Q_OBJECT

private slots:
    void boundingRect_data();
    void boundingRect();
    void refillReusesArrays();
};

namespace {
// Copies every sample into a plain point series so that qwtBoundingRect walks them one by one;
// this is the reference the curve's own boundingRect must equal.
QRectF walkedRect(const vk7248fp_curveData &data)
{
    QVector<QPointF> points;
    for (size_t i = 0; i < data.size(); ++i)
        points << data.sample(i);
    return qwtBoundingRect(QwtPointSeriesData(points));
}
} // namespace

void tst_vk7248fp_curveData::boundingRect_data()
{
    // The columns are the scan words, the first scan to draw, the number of scans, and the points
    // that fill returns and the curve then holds, two per scan.
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("points");

    QTest::newRow("rising and falling edge") << Words{0, 1, 1, 0} << 0 << 4 << 8;
    QTest::newRow("constant high, page start 2") << Words{1, 1, 1, 1, 1} << 2 << 3 << 6;
    QTest::newRow("one scan") << Words{1, 0} << 1 << 1 << 2;
    QTest::newRow("no scans") << Words{1, 0} << 0 << 0 << 0;
    // Two words with start 5 lie wholly past the buffer, so three scans there give no points at
    // all.
    QTest::newRow("start past the buffer") << Words{1, 0} << 5 << 3 << 0;
}

void tst_vk7248fp_curveData::boundingRect()
{
    QFETCH(Words, words);
    QFETCH(int, start);
    QFETCH(int, scans);

    vk7248fp_curveData data;
    // A larger fill first: what it left in the arrays must not count.
    const std::vector<quint16> ones(100, 0xFF);
    // The earlier fill's points lie past the later, smaller fills, so a rect that still counted
    // them would differ from the walked one.
    data.fill(ones.data(), int(ones.size()), 1, 0, 0, 0, 100, 5.0);
    QTEST(data.fill(words.constData(), words.size(), 1, 0, 0, start, scans, 0.2), "points");
    QTEST(int(data.size()), "points");
    QCOMPARE(data.boundingRect(), walkedRect(data));
}

void tst_vk7248fp_curveData::refillReusesArrays()
{
    const std::vector<quint16> words(16384, 0x55);
    vk7248fp_curveData data;
    // 8192 scans at two words each use all 16384 words and give 16384 points.
    QCOMPARE(data.fill(words.data(), int(words.size()), 2, 1, 0, 0, 8192, 0.2), 16384);
    const double *arrays = data.xData();
    for (int scans : {40, 8192, 1, 0, 5000})
        data.fill(words.data(), int(words.size()), 2, 1, 0, 100, scans, 0.2);
    QCOMPARE(data.xData(), arrays);
    // The last refill has 5000 scans, so 10000 points, and its first point stands at x 100, the
    // start scan it was given.
    QCOMPARE(int(data.size()), 2 * 5000);
    QCOMPARE(data.sample(0), QPointF(100, 1.0));
}

QTEST_MAIN(tst_vk7248fp_curveData)
#include "tst_vk7248fp_curveData.moc"
