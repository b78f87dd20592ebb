/*
 * Checks that vk7248fp_laneMarker, which keeps pixmaps, paints exactly what a plain QwtPlotMarker
 * paints. Both markers get the same setUp and are rendered by render into a gray 440x240 image
 * through the same scale maps and painter transform. Each row renders both once so that kept
 * pixmaps can exist. It then applies one change, either to both markers through the base class or
 * to the shared Scene. Two more renders follow, and each is compared image for image.
 */
#include "vk7248fp_laneMarker.h"

#include <QtTest>

#include <QImage>
#include <QPainter>

#include <qwt_scale_map.h>
#include <qwt_symbol.h>

// The marker paints from the pixmaps it keeps exactly what QwtPlotMarker
// paints, pixel for pixel, through every change that must renew them.
class tst_vk7248fp_laneMarker : public QObject
{
    Q_OBJECT

private slots:
    void samePixels_data();
    void samePixels();
};

namespace {

// Each value names the one thing a row alters between the first render and the last two.
enum class Change {
    None,
    Label,
    LabelBack,
    Canvas,
    Lane,
    Scroll,
    Pen,
    Symbol,
    Cross,
    NoLineScrolled
};

// The canvas rectangle and painter transform that every render of both markers shares; rows change
// it to move the marker on screen without touching the marker.
struct Scene {
    QRectF canvas{0, 0, 400, 200};
    double xFrom = 0.0; // first scan on the x axis
    QPointF shift;      // the painter's translation
    double scale = 1.0; // the painter's scaling
};

// A horizontal line at x 0 and height y with a zero-width dash-dot pen and a label at its right
// top, the same for both markers.
void setUp(QwtPlotMarker &marker, double y, const QString &label)
{
    marker.setLineStyle(QwtPlotMarker::HLine);
    marker.setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    marker.setLinePen(QPen(QBrush(Qt::black), 0, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
    marker.setValue(0.0, y);
    marker.setLabel(QwtText(label));
}

QImage render(const QwtPlotMarker &marker, const Scene &scene)
{
    // The image is 40 pixels larger each way than the 400x200 canvas, so a shifted or scaled
    // painter still draws inside it.
    QImage image(440, 240, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("arial"), 8));
    painter.translate(scene.shift);
    painter.scale(scene.scale, scene.scale);
    QwtScaleMap xMap, yMap;
    // The x axis always spans 40 scans from xFrom; with xFrom 960 the canvas shows x 960 to 1000.
    xMap.setScaleInterval(scene.xFrom, scene.xFrom + 40.0);
    xMap.setPaintInterval(scene.canvas.left(), scene.canvas.right());
    yMap.setScaleInterval(0.0, 10.0);
    // The paint interval runs from the canvas bottom to its top, so larger y values are drawn
    // higher, as on a plot.
    yMap.setPaintInterval(scene.canvas.bottom(), scene.canvas.top());
    marker.draw(&painter, xMap, yMap, scene.canvas);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Change)

void tst_vk7248fp_laneMarker::samePixels_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<double>("scale");

    QTest::newRow("first lane") << Change::None << 0.1 << QPointF() << 1.0;
    QTest::newRow("fifth lane, painter shifted") << Change::None << 4.9 << QPointF(5, 7) << 1.0;
    // A half-pixel shift and a 1.1 scale put the painter off whole pixels; the row names say such
    // markers are drawn directly, and they must still match exactly.
    QTest::newRow("half-pixel shift: drawn directly")
        << Change::None << 4.9 << QPointF(0.5, 0) << 1.0;
    QTest::newRow("scaled painter: drawn directly") << Change::None << 4.9 << QPointF() << 1.1;
    QTest::newRow("another label") << Change::Label << 2.5 << QPointF() << 1.0;
    QTest::newRow("back to the first label") << Change::LabelBack << 2.5 << QPointF() << 1.0;
    QTest::newRow("another canvas size") << Change::Canvas << 2.5 << QPointF() << 1.0;
    QTest::newRow("another lane") << Change::Lane << 2.5 << QPointF() << 1.0;
    QTest::newRow("another page") << Change::Scroll << 2.5 << QPointF() << 1.0;
    QTest::newRow("another pen") << Change::Pen << 2.5 << QPointF() << 1.0;
    QTest::newRow("with a symbol") << Change::Symbol << 2.5 << QPointF() << 1.0;
    QTest::newRow("a cross instead of a line") << Change::Cross << 2.5 << QPointF() << 1.0;
    // Without a line the label stands at the marker's x.
    QTest::newRow("no line, another page") << Change::NoLineScrolled << 2.5 << QPointF() << 1.0;
}

void tst_vk7248fp_laneMarker::samePixels()
{
    QFETCH(Change, change);
    QFETCH(double, y);
    QFETCH(QPointF, shift);
    QFETCH(double, scale);

    Scene scene;
    scene.shift = shift;
    scene.scale = scale;
    vk7248fp_laneMarker kept;
    QwtPlotMarker plain;
    setUp(kept, y, QStringLiteral("CH1"));
    setUp(plain, y, QStringLiteral("CH1"));
    // Drawn once before, so what follows may come from the kept pixmaps.
    QCOMPARE(render(kept, scene), render(plain, scene));

    // kept is passed as a QwtPlotMarker so that one generic lambda makes the same setter calls on
    // both markers.
    auto both = [&](auto apply) {
        apply(static_cast<QwtPlotMarker &>(kept));
        apply(plain);
    };
    switch (change) {
    case Change::None: break;
    case Change::Label:
        both([](QwtPlotMarker &m) { m.setLabel(QwtText(QStringLiteral("CH48"))); });
        break;
    case Change::LabelBack:
        both([](QwtPlotMarker &m) { m.setLabel(QwtText(QStringLiteral("CH9"))); });
        // Comparing with CH9 first means the label changes twice before the final renders, the
        // second time back to the one drawn at the start.
        QCOMPARE(render(kept, scene), render(plain, scene));
        both([](QwtPlotMarker &m) { m.setLabel(QwtText(QStringLiteral("CH1"))); });
        break;
    // Only the scene changes here; the markers are untouched, so the kept pixmaps must follow the
    // new canvas size by themselves.
    case Change::Canvas: scene.canvas = QRectF(0, 0, 300, 150); break;
    case Change::Lane: both([](QwtPlotMarker &m) { m.setValue(0.0, 8.5); }); break;
    // Moving xFrom from 0 to 960 changes the x map under the same marker, as a page turn does.
    case Change::Scroll: scene.xFrom = 960.0; break;
    case Change::Pen:
        both([](QwtPlotMarker &m) { m.setLinePen(QPen(Qt::red, 0, Qt::DotLine)); });
        break;
    case Change::Symbol:
        both([](QwtPlotMarker &m) {
            m.setSymbol(
                new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::blue), QSize(7, 7)));
        });
        break;
    case Change::Cross: both([](QwtPlotMarker &m) { m.setLineStyle(QwtPlotMarker::Cross); }); break;
    case Change::NoLineScrolled:
        both([](QwtPlotMarker &m) {
            m.setLineStyle(QwtPlotMarker::NoLine);
            m.setValue(5.0, 2.5);
        });
        // This render places the label with x 5 at xFrom 0; moving xFrom to 2 then shifts where x
        // 5 lands by two scans' width, 40 pixels on a 400 pixel canvas.
        QCOMPARE(render(kept, scene), render(plain, scene));
        scene.xFrom = 2.0;
        break;
    }
    // The first render after a change may redraw what is kept, and the second may paint from it,
    // so each case is compared once.
    QCOMPARE(render(kept, scene), render(plain, scene));
    QCOMPARE(render(kept, scene), render(plain, scene));
}

QTEST_MAIN(tst_vk7248fp_laneMarker)
#include "tst_vk7248fp_laneMarker.moc"
