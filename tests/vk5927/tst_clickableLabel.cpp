/*
 * Checks clickableLabel through QtTest. It must show its text as an underlined, coloured link with
 * a pointing-hand cursor. Releasing any mouse button must emit clicked exactly once, while the
 * press alone emits nothing and the release is not passed on to the parent. clicked() must be the
 * class's only own meta-method. Each data-driven slot takes its rows from the matching _data
 * function.
 */
#include "clickableLabel.h"

#include <QtTest>
#include <QtWidgets>

// Registers Qt::MouseButton with the meta-type system so it can be a QTest data column and a
// QFETCH target.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Records the mouse releases that reach it from its children.
class releaseRecorder : public QWidget
{
public:
    // Counts the releases delivered to this widget; it stays 0 when the child label accepts its
    // own release.
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

} // namespace

class tst_clickableLabel : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeALink_data();
    void looksLikeALink();
    void anyButtonReleaseClicks_data();
    void anyButtonReleaseClicks();
    void metaObjectOrder();
};

void tst_clickableLabel::looksLikeALink_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Qt") << QStringLiteral("Qt");
    QTest::newRow("sentence") << QStringLiteral("Learn more about licenses");
    // With a null text the expected label text is just the wrapping markup with nothing inside.
    QTest::newRow("empty") << QString();
}

void tst_clickableLabel::looksLikeALink()
{
    QFETCH(QString, text);

    QWidget parent;
    clickableLabel label(text, &parent);
    QCOMPARE(label.parentWidget(), &parent);
    QCOMPARE(label.text(), "<u><font color='#22e'>" + text + "</font></u>");
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
}

void tst_clickableLabel::anyButtonReleaseClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void tst_clickableLabel::anyButtonReleaseClicks()
{
    QFETCH(Qt::MouseButton, button);

    releaseRecorder parent;
    clickableLabel label(QStringLiteral("LGPL v3"), &parent);
    label.adjustSize();
    QSignalSpy spy(&label, &clickableLabel::clicked);

    QTest::mousePress(&label, button);
    QCOMPARE(spy.count(), 0);
    QTest::mouseRelease(&label, button);
    QCOMPARE(spy.count(), 1);
    // The release ends at the link.
    QCOMPARE(parent.releases, 0);
}

void tst_clickableLabel::metaObjectOrder()
{
    const QMetaObject &mo = clickableLabel::staticMetaObject;
    // methodCount minus methodOffset counts only the methods clickableLabel declares itself, not
    // those inherited from QLabel, so exactly one own method is required.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), 1);
    QCOMPARE(mo.method(mo.methodOffset()).methodSignature(), QByteArray("clicked()"));
    QCOMPARE(mo.method(mo.methodOffset()).methodType(), QMetaMethod::Signal);
}

QTEST_MAIN(tst_clickableLabel)
#include "tst_clickableLabel.moc"
