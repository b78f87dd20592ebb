#include "vk7248fp_groupButton.h"

#include <QtTest>

#include <QCommonStyle>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <memory>

// The button paints from the pixmaps it keeps what a QRadioButton paints,
// pixel for pixel but for rounding, through every change of its looks; and a
// toggle back and forth asks the style to draw each look once.
class tst_vk7248fp_groupButton : public QObject
{
    Q_OBJECT

private slots:
    void samePixels_data();
    void samePixels();
    void eachLookDrawnOnce();
};

namespace {

enum class Change {
    None,
    Checked,
    CheckedBack,
    Disabled,
    Focus,
    UnderMouse,
    Text,
    Font,
    Palette,
    Size,
    RightToLeft,
    Style
};

// Counts what the style is asked to draw of radio buttons.
class CountingStyle : public QProxyStyle
{
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    mutable int radioDraws = 0;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_RadioButton)
            ++radioDraws;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A button on a window of its own, so both kinds stand on the same ground.
struct Placed {
    QWidget window;
    QRadioButton *button = nullptr;
    template <typename Button> static std::unique_ptr<Placed> make()
    {
        auto placed = std::make_unique<Placed>();
        placed->window.resize(160, 40);
        placed->button = new Button(QStringLiteral("Group 1"), &placed->window);
        placed->button->setGeometry(10, 8, 100, 24);
        // Whichever window the platform makes active would show its button
        // with the focus and the other without.
        placed->button->setFocusPolicy(Qt::NoFocus);
        placed->window.show();
        return placed;
    }
    QImage image() { return window.grab().toImage(); }
};

// The largest difference of one colour channel between two images of one
// size: a pixmap's edges, smoothed over transparency and blended once more,
// may round one level off where the style blends them straight onto the
// window.
int channelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

constexpr int roundingOff = 2;

} // namespace

Q_DECLARE_METATYPE(Change)

void tst_vk7248fp_groupButton::samePixels_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("as made") << Change::None;
    QTest::newRow("checked") << Change::Checked;
    QTest::newRow("checked and back") << Change::CheckedBack;
    QTest::newRow("disabled") << Change::Disabled;
    QTest::newRow("with focus") << Change::Focus;
    QTest::newRow("under the mouse") << Change::UnderMouse;
    QTest::newRow("another text") << Change::Text;
    QTest::newRow("another font") << Change::Font;
    QTest::newRow("another palette") << Change::Palette;
    QTest::newRow("another size") << Change::Size;
    QTest::newRow("right to left") << Change::RightToLeft;
    QTest::newRow("another style") << Change::Style;
}

void tst_vk7248fp_groupButton::samePixels()
{
    QFETCH(Change, change);
    const auto kept = Placed::make<vk7248fp_groupButton>();
    const auto plain = Placed::make<QRadioButton>();
    // Painted once before, so what follows may come from a kept pixmap.
    QVERIFY(channelDifference(kept->image(), plain->image()) <= roundingOff);

    QCommonStyle common;
    auto both = [&](auto apply) {
        apply(kept->button);
        apply(plain->button);
    };
    switch (change) {
    case Change::None: break;
    case Change::Checked: both([](QRadioButton *b) { b->setChecked(true); }); break;
    case Change::CheckedBack:
        both([](QRadioButton *b) { b->setChecked(true); });
        QVERIFY(channelDifference(kept->image(), plain->image()) <= roundingOff);
        both([](QRadioButton *b) { b->setAutoExclusive(false); });
        both([](QRadioButton *b) { b->setChecked(false); });
        break;
    case Change::Disabled: both([](QRadioButton *b) { b->setEnabled(false); }); break;
    case Change::Focus: {
        // One window is active at a time, so each button takes the focus in
        // turn and is grabbed while it holds it.
        QImage images[2];
        int i = 0;
        for (Placed *placed : {kept.get(), plain.get()}) {
            placed->button->setFocusPolicy(Qt::StrongFocus);
            placed->window.activateWindow();
            placed->button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(placed->button->hasFocus());
            images[i++] = placed->image();
        }
        QVERIFY(channelDifference(images[0], images[1]) <= roundingOff);
        return;
    }
    case Change::UnderMouse:
        // The style shows the mouse over a widget that asks for hover looks.
        both([](QRadioButton *b) {
            b->setAttribute(Qt::WA_Hover);
            b->setAttribute(Qt::WA_UnderMouse);
            b->update();
        });
        break;
    case Change::Text: both([](QRadioButton *b) { b->setText(QStringLiteral("Group 6")); }); break;
    case Change::Font:
        both([](QRadioButton *b) {
            QFont font = b->font();
            font.setPointSize(font.pointSize() + 3);
            font.setBold(true);
            b->setFont(font);
        });
        break;
    case Change::Palette:
        both([](QRadioButton *b) {
            QPalette palette = b->palette();
            palette.setColor(QPalette::WindowText, Qt::darkRed);
            palette.setColor(QPalette::Base, Qt::yellow);
            b->setPalette(palette);
        });
        break;
    case Change::Size: both([](QRadioButton *b) { b->resize(60, 30); }); break;
    case Change::RightToLeft:
        both([](QRadioButton *b) { b->setLayoutDirection(Qt::RightToLeft); });
        break;
    case Change::Style: both([&](QRadioButton *b) { b->setStyle(&common); }); break;
    }
    // The first grab draws the new look, the second paints it from its pixmap.
    QVERIFY(channelDifference(kept->image(), plain->image()) <= roundingOff);
    QVERIFY(channelDifference(kept->image(), plain->image()) <= roundingOff);
}

void tst_vk7248fp_groupButton::eachLookDrawnOnce()
{
    CountingStyle style;
    QWidget window;
    auto *first = new vk7248fp_groupButton(QStringLiteral("Group 1"), &window);
    auto *second = new vk7248fp_groupButton(QStringLiteral("Group 2"), &window);
    first->setGeometry(0, 0, 100, 24);
    second->setGeometry(0, 30, 100, 24);
    first->setStyle(&style);
    second->setStyle(&style);
    first->setChecked(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both looks of both buttons, then the toggles a user clicks to and fro.
    second->click();
    window.repaint();
    first->click();
    window.repaint();
    const int looksDrawn = style.radioDraws;
    QCOMPARE(looksDrawn, 4);
    for (int i = 0; i < 5; ++i) {
        second->click();
        window.repaint();
        first->click();
        window.repaint();
    }
    QCOMPARE(style.radioDraws, looksDrawn);
    QVERIFY(first->isChecked());
}

QTEST_MAIN(tst_vk7248fp_groupButton)
#include "tst_vk7248fp_groupButton.moc"
