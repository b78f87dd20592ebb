/*
 * Builds the frame shared by every panel: a title strip with two logos across the top and, below
 * it, the panel's central widget beside a column of common controls. Subclasses put their own
 * layout into the central area with setMainLayout and switch on the optional autoscale, identify
 * and acquisition buttons. The frame turns button toggles into signals and relabels the buttons
 * itself. The start and continuous buttons disable themselves when stopped and stay disabled until
 * enableStart or userBreak, so a panel must call one of these once acquisition has ended. Closing
 * asks for confirmation first.
 */
#include "vk5927fp_app.h"

#include "vk5927fp_icons.h"
#include "vk5927fp_led.h"
#include "vk5927fp_messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {
void setHelp(QWidget *widget, const QString &text)
{
    // The tooltip always reads what the What's-This text says.
    widget->setWhatsThis(text);
    // Read back from the widget so both texts stay identical, also when setHelp is called again to
    // relabel a button.
    widget->setToolTip(widget->whatsThis());
}

const char *const contStartHelp = "<html>Starts the repetitive data acquisition (or continuous "
                                  "data acquisition, when file storage option is turned on)</html>";

void applyPanelStyle()
{
    // The flag is set only after a style was actually applied; if neither style exists it stays
    // false and the next panel built tries again.
    static bool applied = false;
    if (applied)
        return;
    // QApplication takes ownership of the style.
    QStyle *style = QStyleFactory::create(QStringLiteral("plastique"));
    // QStyleFactory::create returns null for a style name this Qt build does not provide, so
    // Fusion is tried next.
    if (!style)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style) {
        QApplication::setStyle(style);
        applied = true;
    }
}
} // namespace

vk5927fp_app::vk5927fp_app() : QWidget(nullptr, Qt::Window)
{
    applyPanelStyle();

    // All spacing and margins scale with the font: a 16-pixel font height gives 16-pixel gaps
    // between rows and 8-pixel margins.
    const int h = fontMetrics().height();
    const int h2 = h / 2;

    auto *mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(h);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(0);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(h);
    bottomRow->setContentsMargins(h2, 0, 0, h2);
    buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(h2);
    buttonColumn->setContentsMargins(0, 0, h2, h2);
    auto *ledBoxLayout = new QVBoxLayout;
    ledBoxLayout->setSpacing(h);

    // Subclass content goes in centralWidget (see setMainLayout), which sits left of the button
    // column in the bottom row.
    centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(bottomRow);
    bottomRow->addWidget(centralWidget);
    bottomRow->addLayout(buttonColumn);
    setLayout(mainLayout);

    setWindowIcon(QIcon(vk5927fp_icons::windowIcon()));

    auto *makerLogo = new QLabel(this);
    makerLogo->setPixmap(QPixmap(QStringLiteral(":/quorvel-logo.bmp")));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color: #1a2c5e; color: #ffffff; font: bold 20px}"));
    titleLabel->setAlignment(Qt::Alignment(0x84));
    titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The carrier logo starts as VXI; setLxiLogo swaps it for LXI and clearLogo removes it.
    carrierLogoLabel = new QLabel(this);
    carrierLogoLabel->setObjectName(QStringLiteral("carrierLogoLabel"));
    carrierLogoLabel->setPixmap(QPixmap(QStringLiteral(":/vxi-logo.bmp")));
    topRow->addWidget(makerLogo);
    topRow->addWidget(titleLabel);
    topRow->addWidget(carrierLogoLabel);

    auto *ledBox = new QGroupBox(this);
    ledBox->setLayout(ledBoxLayout);
    // The lamp is given value 1 in real mode and 0 in demo mode through setDemo.
    activeLed = new vk5927fp_led(QStringLiteral("Active"), Qt::green, Qt::magenta, ledBox);
    activeLed->setObjectName(QStringLiteral("activeLed"));
    // What's This only: the lamp has no tooltip of its own.
    activeLed->setWhatsThis(QStringLiteral("Green light means that the Soft Front Panel works\nin "
                                           "Real (not Demo) mode."));
    slotLabel = new QLabel(ledBox);
    slotLabel->setObjectName(QStringLiteral("slotLabel"));
    // Slot and card labels stay hidden until setSlotText or setFcText gives them non-empty text.
    slotLabel->hide();
    fcLabel = new QLabel(ledBox);
    fcLabel->setObjectName(QStringLiteral("fcLabel"));
    fcLabel->hide();
    ledBoxLayout->addWidget(activeLed);
    ledBoxLayout->addWidget(slotLabel);
    ledBoxLayout->addWidget(fcLabel);
    buttonColumn->addWidget(ledBox);
    buttonColumn->addStretch();

    autoscaleLabel = new QLabel(QStringLiteral("Autoscale"), this);
    autoscaleLabel->setObjectName(QStringLiteral("autoscaleLabel"));
    autoscaleLabel->setAlignment(Qt::AlignCenter);
    autoscaleButton = new QPushButton(QStringLiteral("ON"), this);
    autoscaleButton->setObjectName(QStringLiteral("autoscaleButton"));
    autoscaleButton->setCheckable(true);
    // Checked before the toggled connection is made, so the initial ON state emits no
    // autoscaleToggled; identify below starts unchecked the same way.
    autoscaleButton->setChecked(true);
    setHelp(autoscaleButton, QStringLiteral("Enables/disables plot autorescale feature"));
    connect(autoscaleButton, &QPushButton::toggled, this, &vk5927fp_app::autoscaleToggledSlot);
    // Hidden until a panel calls showAutoscale(true).
    autoscaleLabel->hide();
    autoscaleButton->hide();
    buttonColumn->addWidget(autoscaleLabel);
    buttonColumn->addWidget(autoscaleButton);
    buttonColumn->addStretch();

    identifyLabel = new QLabel(QStringLiteral("Identify"), this);
    identifyLabel->setObjectName(QStringLiteral("identifyLabel"));
    identifyLabel->setAlignment(Qt::AlignCenter);
    identifyButton = new QPushButton(QStringLiteral("OFF"), this);
    identifyButton->setObjectName(QStringLiteral("identifyButton"));
    identifyButton->setCheckable(true);
    identifyButton->setChecked(false);
    setHelp(identifyButton, QStringLiteral("Enables/disables visual identification mechanism"));
    connect(identifyButton, &QPushButton::toggled, this, &vk5927fp_app::identToggledSlot);
    identifyLabel->hide();
    identifyButton->hide();
    buttonColumn->addWidget(identifyLabel);
    buttonColumn->addWidget(identifyButton);
    buttonColumn->addStretch();

    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setIcon(QIcon(vk5927fp_icons::play()));
    startButton->setCheckable(true);
    setHelp(startButton, QStringLiteral("Starts the single-shot data acquisition"));
    connect(startButton, &QPushButton::toggled, this, &vk5927fp_app::startToggledSlot);
    contButton = new QPushButton(this);
    contButton->setObjectName(QStringLiteral("contButton"));
    contButton->setIcon(QIcon(vk5927fp_icons::fastForward()));
    contButton->setCheckable(true);
    setHelp(contButton, QString::fromLatin1(contStartHelp));
    connect(contButton, &QPushButton::toggled, this, &vk5927fp_app::startContToggledSlot);
    // No method of this frame shows these two buttons again; a panel has to do it through the
    // protected members.
    startButton->hide();
    contButton->hide();
    buttonColumn->addWidget(startButton);
    buttonColumn->addWidget(contButton);
    buttonColumn->addStretch();

    resetButton = new QPushButton(QStringLiteral("Reset Device"), this);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    setHelp(resetButton, QStringLiteral("Reset the device to the default state"));
    // Forwarded straight to the resetPressed signal; the frame itself performs no reset.
    connect(resetButton, &QPushButton::clicked, this, &vk5927fp_app::resetPressed);
    buttonColumn->addWidget(resetButton);
    buttonColumn->addStretch();

    helpButton = new QPushButton(this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setIcon(QIcon(vk5927fp_icons::whatsThis()));
    helpButton->setIconSize(QSize(20, 17));
    helpButton->setWhatsThis(
        QStringLiteral("Show on-line help for Instrument Soft Front Panel components"));
    connect(helpButton, &QPushButton::clicked, this, &vk5927fp_app::enterWIT);
    buttonColumn->addWidget(helpButton);

    aboutButton = new QPushButton(QStringLiteral("About"), this);
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    aboutButton->setWhatsThis(QStringLiteral("Displays \"About\" panel"));
    buttonColumn->addWidget(aboutButton);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setWhatsThis(QStringLiteral("Close main panel and terminates program"));
    // Close goes through closeEvent, so it asks for confirmation like any other close.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    buttonColumn->addWidget(closeButton);

    // Set only at the end, once mainLayout is installed on the window, so from now on
    // setMainLayout fills the central widget.
    centralFlag = true;
    // The window cannot be shrunk below what its layouts need.
    mainLayout->setSizeConstraint(QLayout::SetMinimumSize);
    centerOnScreen();
}

vk5927fp_app::~vk5927fp_app() = default;

void vk5927fp_app::setMainLayout(QLayout *layout)
{
    // With centralFlag true, as after construction, the panel's layout goes into centralWidget;
    // the other branch sets it on the window itself.
    if (centralFlag)
        centralWidget->setLayout(layout);
    else
        setLayout(layout);
}

void vk5927fp_app::setTitle(const QString &text)
{
    titleLabel->setText(text);
}

void vk5927fp_app::setLxiLogo(bool lxi)
{
    // Only switches to the LXI logo; passing false leaves the current pixmap as it is and does not
    // restore the VXI logo.
    if (lxi)
        carrierLogoLabel->setPixmap(QPixmap(QStringLiteral(":/lxi-logo.bmp")));
}

void vk5927fp_app::clearLogo()
{
    carrierLogoLabel->setPixmap(QPixmap());
}

void vk5927fp_app::setSlotText(const QString &text, const QString &whatsThis)
{
    slotLabel->setText(text);
    // Empty text hides the label; an empty whatsThis keeps the earlier help text.
    slotLabel->setVisible(!text.isEmpty());
    if (!whatsThis.isEmpty())
        slotLabel->setWhatsThis(whatsThis);
}

void vk5927fp_app::setFcText(const QString &text, const QString &whatsThis)
{
    fcLabel->setText(text);
    fcLabel->setVisible(!text.isEmpty());
    if (!whatsThis.isEmpty())
        fcLabel->setWhatsThis(whatsThis);
}

void vk5927fp_app::setDemo(bool demo)
{
    // 1 for real mode and 0 for demo, matching the lamp's help text that green means real mode.
    activeLed->setValue(demo ? 0 : 1);
}

void vk5927fp_app::showAutoscale(bool show)
{
    autoscaleLabel->setVisible(show);
    autoscaleButton->setVisible(show);
    // Showing autoscale also resizes the window to 800 by 600; hiding it leaves the size alone.
    if (show)
        resize(800, 600);
}

void vk5927fp_app::showIdentify(bool show)
{
    identifyLabel->setVisible(show);
    identifyButton->setVisible(show);
}

void vk5927fp_app::centerOnScreen()
{
    vk5927fp_centerOnScreen(this);
}

void vk5927fp_app::enterWIT()
{
    QWhatsThis::enterWhatsThisMode();
}

// Unchecking a checked button runs its toggled slot, which emits stopCont or breakSingle and
// disables both buttons; enableStart then turns them back on. Example: while continuous
// acquisition runs, userBreak emits stopCont once and leaves both buttons enabled and unchecked.
void vk5927fp_app::userBreak()
{
    if (contButton->isChecked())
        contButton->toggle();
    if (startButton->isChecked())
        startButton->toggle();
    enableStart();
}

void vk5927fp_app::enableStart()
{
    contButton->setEnabled(true);
    startButton->setEnabled(true);
}

void vk5927fp_app::autoscaleToggledSlot(bool status)
{
    autoscaleButton->setText(status ? QStringLiteral("ON") : QStringLiteral("OFF"));
    emit autoscaleToggled(status);
}

void vk5927fp_app::identToggledSlot(bool status)
{
    identifyButton->setText(status ? QStringLiteral("ON") : QStringLiteral("OFF"));
    emit identToggled(status);
}

// Starting a single shot disables only the continuous button; stopping disables both and leaves
// them off until enableStart or userBreak.
void vk5927fp_app::startToggledSlot(bool status)
{
    if (status) {
        startButton->setIcon(QIcon(vk5927fp_icons::stop()));
        setHelp(startButton, QStringLiteral("Breaks the Single-Shot Data Acquisition"));
        contButton->setEnabled(false);
        emit startSingle();
    } else {
        startButton->setIcon(QIcon(vk5927fp_icons::play()));
        setHelp(startButton, QStringLiteral("Starts the Single-Shot Data Acquisition"));
        contButton->setEnabled(false);
        startButton->setEnabled(false);
        emit breakSingle();
    }
}

// Same scheme as startToggledSlot for continuous acquisition: starting disables the single-shot
// button, stopping disables both.
void vk5927fp_app::startContToggledSlot(bool status)
{
    if (status) {
        contButton->setIcon(QIcon(vk5927fp_icons::stop()));
        setHelp(contButton, QStringLiteral("Stops the Data Acquisition process"));
        startButton->setEnabled(false);
        emit startCont();
    } else {
        contButton->setIcon(QIcon(vk5927fp_icons::fastForward()));
        setHelp(contButton, QString::fromLatin1(contStartHelp));
        contButton->setEnabled(false);
        startButton->setEnabled(false);
        emit stopCont();
    }
}

void vk5927fp_app::closeEvent(QCloseEvent *event)
{
    // Parented to whichever window is active, not necessarily this panel; any answer other than
    // Yes keeps the window open.
    const auto answer = QMessageBox::question(
        QApplication::activeWindow(),
        QStringLiteral("Kestrion ") + panelModelText + QStringLiteral(" SFP"),
        QStringLiteral("Do you really want to exit?"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}
