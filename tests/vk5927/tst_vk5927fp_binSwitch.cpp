/*
 * Exercises a two-position switch widget made of a vertical 0–1 slider beside an upper and a lower
 * label, reaching those parts by object name and through the widget's grid layout. The cases check
 * four things. Values clamp into 0..1, and valueChanged fires only on a real change. Key presses
 * on the slider move the value. The slider is sized to span both labels plus the grid's vertical
 * spacing, and the text setters size it again. The meta-object lists the signal before the slot.
 * initTestCase sets the application font first, because label sizes are taken from it when the
 * switch is built.
 */
#include "vk5927fp_binSwitch.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Pointers to the switch's inner widgets. Any of them is null when no child has the expected name
// or the layout is not a grid, so each case verifies the ones it uses before touching them.
struct switchParts {
    QLabel *upper;
    QLabel *lower;
    QSlider *slider;
    QGridLayout *grid;
};

// findChild searches by object name. qobject_cast gives null rather than a wrong pointer when the
// top layout is of another type.
switchParts partsOf(vk5927fp_binSwitch &sw)
{
    return {sw.findChild<QLabel *>(QStringLiteral("upperLabel")),
            sw.findChild<QLabel *>(QStringLiteral("lowerLabel")),
            sw.findChild<QSlider *>(QStringLiteral("slider")),
            qobject_cast<QGridLayout *>(sw.layout())};
}

} // namespace

class tst_vk5927fp_binSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void value_data();
    void value();
    void userMovesSwitch();
    void sliderSpansLabels_data();
    void sliderSpansLabels();
    void setTextRefitsSlider_data();
    void setTextRefitsSlider();
    void metaObjectOrder();
};

// The switch takes its labels' sizes at construction, from the application
// font, so that font is fixed.
void tst_vk5927fp_binSwitch::initTestCase()
{
    QFont font(QStringLiteral("Liberation Sans"));
    // A pixel size keeps label heights the same whatever the screen's DPI, so the height sums
    // below do not vary between machines.
    font.setPixelSize(13);
    QApplication::setFont(font);
}

void tst_vk5927fp_binSwitch::value_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("expectedInitial");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expectedAfter");

    QTest::newRow("0, set 1") << 0 << 0 << 1 << 1;
    QTest::newRow("1 stands up, set 0") << 1 << 1 << 0 << 0;
    QTest::newRow("1, set 1 again") << 1 << 1 << 1 << 1;
    // Clamping applies both at construction and in setValue. Here -3 starts the switch at 0, then
    // 5 becomes 1, which is a change, so one signal carrying 1 is expected.
    QTest::newRow("-3 clamps to 0, set 5 clamps to 1") << -3 << 0 << 5 << 1;
    QTest::newRow("7 clamps to 1, set -1 clamps to 0") << 7 << 1 << -1 << 0;
    QTest::newRow("0, set -9 stays 0") << 0 << 0 << -9 << 0;
}

void tst_vk5927fp_binSwitch::value()
{
    QFETCH(int, initial);
    QFETCH(int, expectedInitial);
    QFETCH(int, set);
    QFETCH(int, expectedAfter);

    vk5927fp_binSwitch sw("1", "0", initial);
    const switchParts parts = partsOf(sw);
    QVERIFY(parts.slider);
    QCOMPARE(sw.value(), expectedInitial);
    QCOMPARE(parts.slider->orientation(), Qt::Vertical);
    QCOMPARE(parts.slider->minimum(), 0);
    QCOMPARE(parts.slider->maximum(), 1);

    QSignalSpy spy(&sw, &vk5927fp_binSwitch::valueChanged);
    sw.setValue(set);
    QCOMPARE(sw.value(), expectedAfter);
    // The signal depends on the clamped value, not the requested one. Starting at 0 and setting -9
    // clamps back to 0, so there is no change and no signal.
    if (expectedAfter == expectedInitial) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), expectedAfter);
    }
}

void tst_vk5927fp_binSwitch::userMovesSwitch()
{
    vk5927fp_binSwitch sw("1", "0", 0);
    QSlider *slider = partsOf(sw).slider;
    QVERIFY(slider);
    QSignalSpy spy(&sw, &vk5927fp_binSwitch::valueChanged);

    // On a vertical slider Key_Up steps toward the maximum. The second Up finds the slider already
    // at 1 and changes nothing, which is why exactly two signals, 1 then 0, are recorded.
    QTest::keyClick(slider, Qt::Key_Up);
    QCOMPARE(sw.value(), 1);
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_Down);
    QCOMPARE(sw.value(), 0);

    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
}

void tst_vk5927fp_binSwitch::sliderSpansLabels_data()
{
    QTest::addColumn<QByteArray>("upper");
    QTest::addColumn<QByteArray>("lower");

    QTest::newRow("1 / 0") << QByteArray("1") << QByteArray("0");
    QTest::newRow("High / Low") << QByteArray("High") << QByteArray("Low");
    QTest::newRow("two-line upper") << QByteArray("On\nHigh") << QByteArray("0");
    // An empty lower text checks that the height sum still holds when one label shows nothing.
    QTest::newRow("empty lower") << QByteArray("1") << QByteArray("");
}

// The slider is as tall as both labels and the spacing between them, so its
// two end positions sit level with the two labels.
void tst_vk5927fp_binSwitch::sliderSpansLabels()
{
    QFETCH(QByteArray, upper);
    QFETCH(QByteArray, lower);

    vk5927fp_binSwitch sw(upper.constData(), lower.constData(), 0);
    const switchParts parts = partsOf(sw);
    QVERIFY(parts.upper && parts.lower && parts.slider && parts.grid);
    QCOMPARE(parts.upper->text(), QString::fromLatin1(upper));
    QCOMPARE(parts.lower->text(), QString::fromLatin1(lower));

    // The widget has not been shown or laid out yet, so the expected height is built from the
    // labels' size hints, as the switch uses them at construction.
    QCOMPARE(parts.slider->height(), parts.upper->sizeHint().height() +
                                         parts.lower->sizeHint().height() +
                                         parts.grid->verticalSpacing());

    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    // Fixed size: the widget keeps its layout's size.
    QCOMPARE(sw.size(), sw.sizeHint());
    // Equal minimum and maximum sizes mean the switch cannot be stretched by a parent layout.
    QCOMPARE(sw.minimumSize(), sw.maximumSize());
    // Once laid out, the slider's top lines up with the upper label's top and its bottom with the
    // lower label's bottom. The slider sits wholly to the left of the labels.
    QCOMPARE(parts.slider->geometry().top(), parts.upper->geometry().top());
    QCOMPARE(parts.slider->geometry().bottom(), parts.lower->geometry().bottom());
    QVERIFY(parts.slider->geometry().right() < parts.upper->geometry().left());
}

void tst_vk5927fp_binSwitch::setTextRefitsSlider_data()
{
    QTest::addColumn<bool>("upperLabel");
    QTest::newRow("setUpperText") << true;
    QTest::newRow("setLowerText") << false;
}

// The height is taken again from the labels as they stand at the call.
void tst_vk5927fp_binSwitch::setTextRefitsSlider()
{
    QFETCH(bool, upperLabel);

    vk5927fp_binSwitch sw("1", "0", 0);
    const switchParts parts = partsOf(sw);
    QLabel *changed = upperLabel ? parts.upper : parts.lower;
    // Resizing the label to 47 pixels before calling the setter shows where the new slider height
    // comes from. It is taken from the labels' current heights rather than their hints, so it must
    // then exceed 47.
    changed->resize(changed->width(), 47);

    if (upperLabel)
        sw.setUpperText(QStringLiteral("High"));
    else
        sw.setLowerText(QStringLiteral("Low"));

    QCOMPARE(changed->text(), upperLabel ? QStringLiteral("High") : QStringLiteral("Low"));
    // Unlike the construction check, this sum uses height(), matching the setter's use of the
    // sizes labels have at the moment of the call.
    QCOMPARE(parts.slider->height(),
             parts.upper->height() + parts.lower->height() + parts.grid->verticalSpacing());
    QVERIFY(parts.slider->height() > 47);
}

void tst_vk5927fp_binSwitch::metaObjectOrder()
{
    const QMetaObject &mo = vk5927fp_binSwitch::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset skips QWidget's inherited methods, so only the methods the switch
    // class itself declares are listed.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        methods << QString::fromLatin1(mo.method(i).methodSignature());
    QCOMPARE(methods, QStringList({"valueChanged(int)", "setValue(int)"}));
    // The first declared method must be the signal, so anything connecting by index finds
    // valueChanged before setValue.
    QCOMPARE(mo.method(mo.methodOffset()).methodType(), QMetaMethod::Signal);
}

QTEST_MAIN(tst_vk5927fp_binSwitch)
#include "tst_vk5927fp_binSwitch.moc"
