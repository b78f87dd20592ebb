#ifndef VK7248FP_GROUPBUTTON_H
#define VK7248FP_GROUPBUTTON_H

#include <QFont>
#include <QPixmap>
#include <QRadioButton>
#include <QSize>
#include <QStyle>

#include <vector>

class QStyleOptionButton;

// A plot's group button: a QRadioButton that looks exactly like one but
// paints from pixmaps it keeps, one for each look it had lately (checked or
// not, under the mouse, with focus). A group toggle repaints two of these
// beside the plot, and the style drawing a radio button and laying out its
// text costs as much as a short page's curves. A painter that is not a
// raster one at a whole pixel ratio gets the style's drawing directly.
class vk7248fp_groupButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit vk7248fp_groupButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Everything in the style's option and the painter that decides the looks.
    struct Look {
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize size;
        QString text;
        qint64 iconKey = 0;
        QSize iconSize;
        qint64 paletteKey = 0;
        QFont font;
        qreal pixelRatio = 1.0;
        int dpiX = 0; // the screen's, which the text is laid out at
        int dpiY = 0;
        const QStyle *style = nullptr;
        bool operator==(const Look &other) const;
    };
    struct Kept {
        Look look;
        QPixmap pixmap;
    };

    QPixmap render(const QStyleOptionButton &option, qreal pixelRatio) const;

    std::vector<Kept> m_kept; // the most recent last
};

#endif
