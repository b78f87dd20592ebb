#include "vk7248fp_groupButton.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {
// Checked or not, under the mouse or not, with focus or not: the looks a
// pair of toggles goes through.
constexpr std::size_t keptLooks = 8;
} // namespace

vk7248fp_groupButton::vk7248fp_groupButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
}

bool vk7248fp_groupButton::Look::operator==(const Look &other) const
{
    return state == other.state && direction == other.direction && size == other.size &&
           text == other.text && iconKey == other.iconKey && iconSize == other.iconSize &&
           paletteKey == other.paletteKey && font == other.font && pixelRatio == other.pixelRatio &&
           dpiX == other.dpiX && dpiY == other.dpiY && style == other.style;
}

void vk7248fp_groupButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Pixmaps land on the very pixels the style would paint only on a raster
    // device at a whole pixel ratio.
    const bool pixelExact = painter.paintEngine() &&
                            painter.paintEngine()->type() == QPaintEngine::Raster &&
                            painter.transform().isIdentity() && ratio == std::floor(ratio);
    if (!pixelExact) {
        style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
        return;
    }

    Look look;
    look.state = option.state;
    look.direction = option.direction;
    look.size = option.rect.size();
    look.text = option.text;
    look.iconKey = option.icon.cacheKey();
    look.iconSize = option.iconSize;
    look.paletteKey = option.palette.cacheKey();
    look.font = font();
    look.pixelRatio = ratio;
    look.dpiX = logicalDpiX();
    look.dpiY = logicalDpiY();
    look.style = style();
    auto kept = m_kept.begin();
    while (kept != m_kept.end() && !(kept->look == look))
        ++kept;
    if (kept == m_kept.end()) {
        if (m_kept.size() >= keptLooks)
            m_kept.erase(m_kept.begin());
        m_kept.push_back({look, render(option, ratio)});
    } else {
        std::rotate(kept, kept + 1, m_kept.end());
    }
    painter.drawPixmap(option.rect.topLeft(), m_kept.back().pixmap);
}

QPixmap vk7248fp_groupButton::render(const QStyleOptionButton &option, qreal pixelRatio) const
{
    QImage image(option.rect.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    // Text is laid out at the device's resolution: the button's screen, not
    // the image's default.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    {
        // The painter as one opened on the button starts.
        QPainter p(&image);
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        p.setFont(font());
        p.setLayoutDirection(layoutDirection());
        p.translate(-option.rect.topLeft());
        style()->drawControl(QStyle::CE_RadioButton, &option, &p, this);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}
