/*
 * A search row for a plot: a message on the left, then the condition box and arrow buttons for the
 * previous and next match. Every way of searching (Return, F3, Shift+F3, either button) only emits
 * findRequested with its direction. The owner reads condition(), searches, and answers through
 * setMessage(). The message keeps its full text in m_text and shows it cut to the label's width,
 * again after every resize, with the whole of it in the tooltip.
 */
#include "vk7248fp_findBar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// A flat arrow button whose tooltip repeats its What's This text, so hovering and What's This say
// the same.
QToolButton *arrowButton(QWidget *parent, Qt::ArrowType arrow, const QString &name,
                         const QString &help)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setWhatsThis(help);
    button->setToolTip(button->whatsThis());
    return button;
}

} // namespace

vk7248fp_findBar::vk7248fp_findBar(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long message is cut to the room there is; its tooltip has it whole.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch factor 1: the message takes all spare width, so the label, box and buttons stay
    // packed at the right.
    row->addWidget(m_message, 1);

    auto *label = new QLabel(QStringLiteral("Find:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(QStringLiteral("G1=0x30/0xF0"));
    m_edit->setClearButtonEnabled(true);
    // Wide enough for the placeholder and a space plus 24 pixels, and never more than three times
    // that, so in a wide window the message keeps its room.
    m_edit->setMinimumWidth(
        m_edit->fontMetrics().horizontalAdvance(QStringLiteral("G1=0x30/0xF0 ")) + 24);
    m_edit->setMaximumWidth(3 * m_edit->minimumWidth());
    m_edit->setWhatsThis(QStringLiteral(
        "Finds a scan by the values of its groups and places cursor A on it: G1=0x3F for a "
        "group's value, G1=0x30/0xF0 for the channels of a mask (here channels 5 to 8 of group "
        "1 are 0011), G2_CH3=1 for one channel; several terms must all hold. Return or F3 finds "
        "the next such scan after cursor A, Shift+F3 the previous one; Ctrl+F comes here."));
    m_edit->setToolTip(QStringLiteral("Finds a scan by its values, e.g. G1=0x30/0xF0 (Ctrl+F, "
                                      "F3, Shift+F3)"));
    label->setBuddy(m_edit);
    row->addWidget(label);
    row->addWidget(m_edit);
    m_previous = arrowButton(this, Qt::LeftArrow, QStringLiteral("Find Previous"),
                             QStringLiteral("Finds the previous scan that meets the condition "
                                            "(Shift+F3)"));
    m_next = arrowButton(this, Qt::RightArrow, QStringLiteral("Find Next"),
                         QStringLiteral("Finds the next scan that meets the condition (F3)"));
    row->addWidget(m_previous);
    row->addWidget(m_next);

    // Return in the box searches forward, like F3 and the right arrow.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit findRequested(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit findRequested(true); });
    // Window shortcuts of a widget that is hidden (the other tab's bar) do
    // not fire, so each tab's keys reach its own plot.
    auto *focus = new QShortcut(QKeySequence::Find, this);
    // Selecting the text lets a new condition be typed over the old one at once.
    connect(focus, &QShortcut::activated, this, [this] {
        m_edit->setFocus(Qt::ShortcutFocusReason);
        m_edit->selectAll();
    });
    auto *next = new QShortcut(QKeySequence::FindNext, this);
    connect(next, &QShortcut::activated, this, [this] { emit findRequested(true); });
    auto *previous = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previous, &QShortcut::activated, this, [this] { emit findRequested(false); });
}

QString vk7248fp_findBar::condition() const
{
    return m_edit->text();
}

void vk7248fp_findBar::setMessage(const QString &text, bool problem)
{
    m_text = text;
    QPalette palette = m_message->palette();
    // Dark red marks a problem; otherwise the bar's own text colour, so a good outcome after a
    // failed one looks normal again.
    palette.setColor(QPalette::WindowText,
                     problem ? QColor(170, 0, 0) : this->palette().color(QPalette::WindowText));
    m_message->setPalette(palette);
    showMessage();
}

void vk7248fp_findBar::resizeEvent(QResizeEvent *event)
{
    // A new width of the bar gives the label a new width, so the stored text is cut again to fit
    // it.
    QWidget::resizeEvent(event);
    showMessage();
}

void vk7248fp_findBar::showMessage()
{
    // Cut at the right with an ellipsis to the label's present width; a text that fits is shown as
    // it is.
    const QString shown =
        m_message->fontMetrics().elidedText(m_text, Qt::ElideRight, m_message->width());
    m_message->setText(shown);
    m_message->setToolTip(m_text);
}
